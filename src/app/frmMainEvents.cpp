#include "frmMain.h"
#include "ui_frmMain.h"

#include "EventsDialog.h"
#include "events/EventHub.h"
#include "events/HookSettings.h"
#include "events/MqttSettings.h"
#include "settings/SettingsFile.h"

#include <QFile>
#include <QFileInfo>

void frmMain::wireEventHub()
{
    m_events = std::make_unique<EventHub>();
    connect(ui->mnuEvents, &QAction::triggered, this, &frmMain::mnuEvents_Click);
    connect(m_events.get(), &EventHub::statusLine, this, &frmMain::UpdateStatus);
    // A capture asked for from the hub waits for a cycle under way, as a Capture click does.
    connect(m_events.get(), &EventHub::captureRequested, this, &frmMain::cmdSend_Click);
}

// The keyring is asked for the broker's password only when there is a broker to log in to.
void frmMain::startEvents(const MqttOptions &mqtt, const std::optional<QString> &password)
{
    m_events->applyHooks(HookSettings::read());
    m_events->applyMqtt(mqtt, mqtt.enabled && !password ? MqttSettings::password() : password);
}

void frmMain::mnuEvents_Click()
{
    const MqttOptions stored = MqttSettings::read();
    EventsDialog dialog(
        stored, MqttSettings::password().value_or(QString()), HookSettings::read(), this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const bool saved
        = MqttSettings::write(dialog.mqttOptions()) && HookSettings::write(dialog.hookOptions());
    if (!saved)
        UpdateStatus(
            QStringLiteral("Event settings could not be saved to %1").arg(SettingsFile::path()));
    if (!MqttSettings::setPassword(dialog.mqttPassword()))
        UpdateStatus(
            QStringLiteral("No keyring available: the broker's password lasts for this run"));
    startEvents(dialog.mqttOptions(), dialog.mqttPassword());
}

// The JPEG of the cycle under way is written: its program may start, and the hub hears of
// the whole cycle once its upload has ended.
void frmMain::noteCapture(const CaptureCycle::Outcome &outcome, const QDateTime &moment)
{
    m_cycleEvent.reset();
    if (!outcome.jpegWritten || !m_events)
        return;
    m_cyclePicture = outcome.imagePath;
    m_cycleEvent = CaptureEvent{moment, QFileInfo(outcome.imagePath).fileName(), {}, std::nullopt};
    m_events->captured(outcome.imagePath, moment);
}

void frmMain::reportCycleEnd()
{
    std::optional<CaptureEvent> event = std::exchange(m_cycleEvent, std::nullopt);
    if (!event || !m_events)
        return;
    QFile file(m_cyclePicture);
    if (file.open(QIODevice::ReadOnly))
        event->jpeg = file.readAll();
    m_events->cycleEnded(*event, m_cyclePicture);
}

void frmMain::reportMotion(bool on)
{
    if (m_events)
        m_events->motion(
            on, QFileInfo(ui->txtImageFile->text()).absoluteFilePath(), m_options.clock());
}
