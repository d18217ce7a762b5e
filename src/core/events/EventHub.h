#pragma once

#include "CaptureEvent.h"
#include "EventPublisher.h"
#include "HookRunner.h"
#include "MqttOptions.h"

#include <QObject>

// What the window and the command tell the world about their captures, in one place so that
// both tell it alike: the MQTT messages and the user's programs. The front end says what
// happened; the hub decides who hears of it.
class EventHub : public QObject
{
    Q_OBJECT
public:
    explicit EventHub(QObject *parent = nullptr);

    void applyHooks(const HookOptions &hooks);
    void applyMqtt(const MqttOptions &options, const std::optional<QString> &password);

    // The JPEG of a cycle is written (the upload may follow).
    void captured(const QString &picturePath, const QDateTime &time);
    // The cycle is over, its upload done or skipped: `event.uploaded` says which.
    void cycleEnded(const CaptureEvent &event, const QString &picturePath);
    // The motion trigger fired (on) or the movement calmed down (off).
    void motion(bool on, const QString &picturePath, const QDateTime &time);

    // For a command about to end: the programs still running finish within their limit.
    void waitForPrograms();
    bool brokerConnected() const { return m_mqtt.isConnected(); }

signals:
    void captureRequested();
    void statusLine(const QString &line);

private:
    HookRunner m_afterCapture;
    HookRunner m_afterUpload;
    HookRunner m_onMotion;
    EventPublisher m_mqtt;
};
