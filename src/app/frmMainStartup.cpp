#include "frmMain.h"
#include "ui_frmMain.h"

#include "StatusLogModel.h"
#include "commands/UpdaterFiles.h"
#include "events/EventHub.h"
#include "events/MqttSettings.h"
#include "program/DateTimeText.h"
#include "program/DisplayText.h"
#include "program/StartupSequence.h"
#include "program/WorkingFolder.h"
#include "settings/SettingsFile.h"
#include "video/VideoCapture.h"

#include <QDir>
#include <QMessageBox>

// Runs once, before the window is first shown.
void frmMain::Form_Load()
{
    const std::optional<QString> unsavedProfile = SettingsFile::unsavedProfile();
    QDir::setCurrent(WorkingFolder::choose(m_options.programFolder));
    m_cycle = std::make_unique<CaptureCycle>(QDir::currentPath());
    m_vx->InitialOption(false);
    wipeSettingsIfAsked();

    auto step = [](const QString &name, auto &&action) {
        return StartupSequence::Step{name, [action]() -> StartupSequence::Failure {
                                         action();
                                         return std::nullopt;
                                     }};
    };
    std::optional<QString> unreadablePicture; // told once the log is open
    const StartupSequence startup({
        {QStringLiteral("updater files"), [this] { return WriteUpdaterFiles(); }},
        step(QStringLiteral("video probe"),
            [this] {
                if (m_vx->DeviceCount() == 0)
                    m_state.NoVideo = true;
            }),
        step(QStringLiteral("settings"), [this] { Settings(QStringLiteral("get")); }),
        step(QStringLiteral("leftovers"), [this] { m_cycle->removeLeftovers(captureOptions()); }),
        step(QStringLiteral("motion settings"), [this] { loadMotionSettings(); }),
        step(QStringLiteral("views"), [this] { SetControlDimensions(); }),
        step(QStringLiteral("font list"), [this] { ApplySettings(); }),
        step(QStringLiteral("window size"), [this] { SetLayout(); }),
        step(QStringLiteral("video source"), [this] { ConnectToVideoSource(); }),
        step(QStringLiteral("first picture"), [&] { unreadablePicture = InitializeImages(); }),
        step(QStringLiteral("ready"), [this] { m_state.Ready = true; }),
        step(QStringLiteral("live view"), [this] { startLiveView(); }),
        step(QStringLiteral("events"), [this] { startEvents(MqttSettings::read(), {}); }),
        step(QStringLiteral("start line"),
            [this] { UpdateStatus(QStringLiteral("Started ") + timeStamp()); }),
    });
    const StartupSequence::Outcome outcome = startup.run();
    for (const QString &problem : outcome.problems)
        UpdateStatus(QStringLiteral("Startup problem: ") + problem);
    if (unreadablePicture)
        UpdateStatus(*unreadablePicture);
    if (!m_keyringReachable)
        UpdateStatus(QStringLiteral("No keyring available: passwords are not kept between runs"));
    if (!m_settingsProblem.isEmpty())
        UpdateStatus(m_settingsProblem);
    if (unsavedProfile)
        UpdateStatus(*unsavedProfile);
}

// The whole argument text "clear" wipes the stored settings and the passwords; the user is
// told only when the settings file held settings.
void frmMain::wipeSettingsIfAsked()
{
    if (m_options.arguments.join(u' ') != QLatin1String("clear"))
        return;
    if (!ClearRegistry())
        return;
    QMessageBox box(QMessageBox::Information, QStringLiteral("Vuestrel-Divo"),
        QStringLiteral("Registry settings were deleted for Vuestrel-Divo."), QMessageBox::Ok, this);
    box.exec();
}

// The updater learns from these which program and release it looks after.
std::optional<QString> frmMain::WriteUpdaterFiles()
{
    UpdaterFiles::removeLeftovers(QDir::currentPath());
    const FileWriteResult written
        = UpdaterFiles::write(QDir::currentPath(), m_options.programFolder);
    if (written.ok())
        return std::nullopt;
    return written.error;
}

void frmMain::Form_Unload()
{
    stopLiveView(); // every viewer's connection closed
    m_events.reset(); // the broker hears that the camera is offline
    m_vx->Connected(false);
    UpdateStatus(QStringLiteral("Stopped ") + timeStamp());
    Settings(QStringLiteral("save"));
}

// One event, one line: a line break from a server or a file name is shown, not obeyed.
void frmMain::UpdateStatus(const QString &text)
{
    if (m_state.Ready)
        m_statusLog->prepend(DisplayText::escaped(text));
}

QString frmMain::timeStamp() const
{
    return DateTimeText::generalDate(m_options.clock(), QLocale::system());
}
