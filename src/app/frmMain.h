#pragma once

#include "archive/ArchiveOptions.h"
#include "capture/CaptionExtras.h"
#include "capture/CaptureCycle.h"
#include "commands/OnlineUpdate.h"
#include "events/CaptureEvent.h"
#include "events/MqttOptions.h"
#include "live/LiveViewOptions.h"
#include "program/ProgramState.h"
#include "publish/TransferLimits.h"
#include "schedule/Countdown.h"

#include <QDateTime>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QImage>
#include <QMainWindow>
#include <QMessageBox>
#include <QPointer>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

namespace Ui {
class frmMain;
}
class StatusLogModel;
class Sounds;
class CameraSession;
class VideoCapture;
class UploadJob;
struct UploadOutcome;
struct CaptionOptions;
class SettingsStore;
struct SettingKey;
class ColorSwatch;
class MotionWatch;
class LiveFeed;
class EventHub;
struct MotionSettings;

// The main window. Its controls hold the settings and working state; the procedures
// below read them at the moment they run.
class frmMain : public QMainWindow
{
    Q_OBJECT
public:
    static QString programTitle(); // the name, and a named profile's in brackets
    struct Options
    {
        QString programFolder; // folder of the executable
        QStringList arguments; // command line after the program name
        std::function<QDateTime()> clock = [] { return QDateTime::currentDateTime(); };
        // Starts the updater; replaced in tests so that nothing is started.
        std::function<bool(const QString &, const QString &)> updaterStarter
            = OnlineUpdate::startDetached;
        TransferLimits transferLimits; // how long an upload may wait for the server
        // Hands an address to the desktop (browser, mail program); false when it could not.
        std::function<bool(const QUrl &)> urlOpener = QDesktopServices::openUrl;
    };

    explicit frmMain(Options options, QWidget *parent = nullptr);
    ~frmMain() override;

    const ProgramState &state() const { return m_state; }
    const StatusLogModel &statusLog() const { return *m_statusLog; }
    const QTimer &Timer1() const { return m_timer1; }
    bool cycleRunning() const { return m_cycleRunning; }

    // Program state, startup and shutdown
    void Form_Load();
    void UpdateStatus(const QString &text);

    // Countdown
    void SetTime(qint32 seconds);
    void cmdStart_Click();
    void cmdReset_Click();
    void cmbInterval_Click();
    void Timer1_Timer();

    // Capture cycle. It runs on the window's thread up to the upload, which runs on a worker;
    // the cycle ends when the upload reports back.
    void cmdSend_Click();
    void TransferNow();
    void CaptureScreen(const CaptureCycle::Outcome &outcome);
    void CreateJPG(const CaptureCycle::Outcome &outcome);
    void TransferToServer(const CaptureOptions &options);
    // The reason when the picture of an earlier run is there but cannot be read.
    std::optional<QString> InitializeImages();
    void PlayTransferSound();
    void PlayWarningSound();

    // Settings
    void Settings(const QString &task);
    void ApplySettings();
    bool ClearRegistry(); // true when the settings file held settings that were deleted

    // Geometry
    void SetControlDimensions();
    void SetLayout();

    // Video source
    void ConnectToVideoSource();
    void mnuSource_Click();
    void mnuFormat_Click();
    void mnuNetworkCamera_Click();
    void ApplyFrameSize(QSize before);

    // Motion trigger
    void mnuMotion_Click();
    const MotionSettings &motionSettings() const;

    // Events for a home hub and the user's programs
    void mnuEvents_Click();

    // Live view on the network
    void mnuLiveView_Click();
    QString liveLink() const; // with the key; empty while the live view is off

    // Publishing
    void mnuLocalSingle_Click();
    void mnuOnlineSingle_Click();

    // Commands
    void mnuCopy_Click();
    void mnuCopyWebCam_Click();
    void mnuPrint_Click();
    void mnuEmailDefault_Click();
    void mnuOnlineUpdate_Click();
    void mnuAbout_Click();
    void mnuArchive_Click();
    void mnuPublishing_Click();
    void mnuCaption_Click();

    void SelectAll();

signals:
    // A capture cycle begins and ends (after its upload); cycles never overlap.
    void cycleStarted();
    void cycleFinished();

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool event(QEvent *event) override;

private:
    // frmMain.cpp: building the window and the wiring of events to procedures
    void applyDesignFont();
    void wireEvents();
    void wireCaptionOptions();
    void wireMenus();
    void wireCommands();
    void wireVideo();
    void fillDesignedLists();
    void AutoRefresh();
    void chooseColor(ColorSwatch *swatch);
    void openHelpLink(
        const QUrl &url, const QString &failureText, const QString &title, QMessageBox::Icon icon);

    // frmMainStartup.cpp
    void wipeSettingsIfAsked();
    std::optional<QString> WriteUpdaterFiles();
    void Form_Unload();
    QString timeStamp() const;

    // frmMainSettings.cpp
    void loadSettings();
    void saveSettings();
    bool assignSetting(const SettingKey &key, const QString &text);
    bool assignWhole(const SettingKey &key, qint32 value);
    QString settingText(const SettingKey &key) const;
    void saveProtected(SettingsStore &store, const QString &key, const QString &text);
    void setWindowEdge(const QString &edge, float twips);
    float windowEdge(const QString &edge) const;
    qint32 stateNumber(const QString &name) const;
    void setStateNumber(const QString &name, qint32 value);
    void fillFontList();

    // frmMainCountdown.cpp
    void startCountdown();
    void stopCountdown(const QString &line);
    void pauseCountdown();
    void resumeCountdown();
    void showTimeLeftInCaption();
    void endCountdownCycle();

    // frmMainCapture.cpp
    void runCycle();
    void endCycle();
    CaptureOptions captureOptions() const;
    void handOver(const QImage &picture);

    // frmMainVideo.cpp
    void setFrameSizeFromMenu(qint32 width, qint32 height);
    void applyFrameSizeAfterCycle(QSize before);
    void refuseWithoutDevice(const QString &line);

    // frmMainMotion.cpp
    void wireMotion();
    void loadMotionSettings();
    void motionFrame(const QImage &frame);

    // frmMainEvents.cpp
    void wireEventHub();
    void startEvents(const MqttOptions &mqtt, const std::optional<QString> &password);
    void noteCapture(const CaptureCycle::Outcome &outcome, const QDateTime &moment);
    void reportCycleEnd();
    void reportMotion(bool on);

    // frmMainLive.cpp
    void wireLiveView();
    void startLiveView();
    void stopLiveView();
    void reportLiveViewers();
    QString liveAddress() const;

    // frmMainPublish.cpp
    void uploadFinished(const UploadOutcome &outcome);
    void publishTimeLapse(const QString &video);
    void videoUploadFinished(const UploadOutcome &outcome);
    void showFtpError(const QString &reason);
    void uploadWorksAgain();
    void openInDesktop(const QUrl &url);

    // frmMainCommands.cpp
    void saveAs(const QString &suffix);

    // frmMainGeometry.cpp
    float twipsPerPixelX() const;
    float twipsPerPixelY() const;
    void applyOuterSize(float widthTwips, float heightTwips);
    void fitOuterSize();
    void restorePosition();
    void scaleDesignToScreen();
    void fitTextControls();

    std::unique_ptr<Ui::frmMain> ui;
    Options m_options;
    ProgramState m_state;
    Countdown m_countdown{m_state.Interval, m_state.SecondsLeft};
    StatusLogModel *m_statusLog;
    QTimer m_timer1;
    QImage m_canvas; // Picture1: the picture of the last hand-over
    QSize m_outerSize; // pixels, frame included, once the layout has run
    bool m_frameSizeReported = true; // by the window manager, as it was at the last showing
    std::optional<QPoint> m_storedPosition; // read from the settings, until both edges are in
    std::unique_ptr<CameraSession> m_camera;
    VideoCapture *m_vx; // the camera's video component, for the views and dialogs
    std::unique_ptr<CaptureCycle> m_cycle; // made once the working folder is known
    std::unique_ptr<MotionWatch> m_motion;
    UploadJob *m_upload;
    UploadJob *m_videoUpload; // its own connection: a long video never holds up a picture
    Sounds *m_sounds;
    bool m_cycleRunning = false;
    bool m_capturePending = false; // a Capture request that came during a cycle
    bool m_countdownCycle = false; // the cycle under way was started by the countdown
    std::optional<QSize> m_frameSizeBefore; // a frame-size change waiting for the cycle's end
    bool m_shutDown = false;
    bool m_keyringReachable = true;
    QString m_settingsProblem; // the status line saying why the settings were not read
    QPointer<QMessageBox> m_ftpErrorBox; // open until someone closes it; cycles go on
    int m_failuresInBox = 0; // since m_ftpErrorBox opened
    int m_failedUploads = 0; // since the last upload that went through
    ArchiveOptions m_archiveOptions = ArchiveOptions::defaults(); // the [Archive] group
    CaptionExtras m_captionExtras; // the [Caption] group
    PublishingOptions m_publishingOptions; // the [Publishing] group
    LiveViewOptions m_liveOptions; // the [LiveView] group
    std::unique_ptr<LiveFeed> m_live; // while the live view is on
    QByteArray m_liveKey;
    QTimer m_liveWatchers; // looks at the number of viewers now and then
    int m_liveViewersReported = 0;
    QElapsedTimer m_liveReportClock; // since the number was last reported
    std::unique_ptr<EventHub> m_events;
    std::optional<CaptureEvent> m_cycleEvent; // of the cycle under way, once its JPEG is written
    QString m_cyclePicture; // where that JPEG is
};
