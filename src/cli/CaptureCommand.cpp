#include "CaptureCommand.h"
#include "JournalStream.h"

#include "program/DisplayText.h"

#include "capture/StoredCaptureSettings.h"
#include "events/HookSettings.h"
#include "events/MqttSettings.h"
#include "live/LiveAddress.h"
#include "live/LiveViewSettings.h"
#include "module/TransferModule.h"
#include "publish/PictureUpload.h"
#include "settings/SettingsFile.h"
#include "settings/SettingsReader.h"
#include "video/VideoDeviceFactory.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

namespace {

// Flushed at once: another program may follow the lines as they come. The journal stamps
// each line itself; a terminal, a log file or cron's mail gets the local time in front. One
// event stays one line, whatever a server or a file name holds.
void printLine(FILE *stream, const QString &line)
{
    const QString shown = DisplayText::escaped(line);
    const QString text = JournalStream::isJournal(fileno(stream))
        ? shown
        : QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss ")) + shown;
    std::fputs(text.toLocal8Bit().constData(), stream);
    std::fputc('\n', stream);
    std::fflush(stream);
}

QString deviceChoice(const CaptureCommandLine &line)
{
    return line.device.value_or(qEnvironmentVariable(VideoDeviceFactory::environmentVariable));
}

} // namespace

// No preview timer unless it watches for motion: otherwise a headless run asks for one frame
// at a time.
CaptureCommand::CaptureCommand(const CaptureCommandLine &line, const QString &workingFolder)
    : m_line(line)
    , m_camera(deviceChoice(line), line.onMotion || line.serve)
    , m_cycle(workingFolder)
    , m_workingFolder(workingFolder)
{
    m_next.setSingleShot(true);
    connect(&m_next, &QTimer::timeout, this, &CaptureCommand::cycle);
    connect(&m_stop, &StopSignal::stopRequested, &m_loop, &QEventLoop::quit);
    // A network camera that does not answer would otherwise hold a capture for its 10 s.
    m_camera.video().abortWhen(&StopSignal::flag());
    for (auto report : {&VideoCapture::sourceLost, &VideoCapture::sourceReconnected})
        connect(
            &m_camera.video(), report, this, [](const QString &line) { printLine(stdout, line); });
}

int CaptureCommand::exec()
{
    // Defaults in place of settings that exist but cannot be read would upload to a server
    // and with a password the user never chose; no file at all is a first run.
    if (const std::optional<QString> problem = SettingsFile::problem()) {
        printLine(stderr,
            QStringLiteral("Cannot read the settings file %1: %2")
                .arg(SettingsFile::path(), *problem));
        return 2;
    }
    if (const std::optional<QString> unsaved = SettingsFile::unsavedProfile())
        printLine(stdout, *unsaved);
    if (!prepare())
        return 1;
    startEvents();
    if (m_line.serve && !startLiveView())
        return 1;
    if (m_line.onMotion)
        watchForMotion();
    else if (!m_line.serveOnly())
        m_next.start(0);
    m_loop.exec();
    m_live.reset(); // every viewer's connection closed before the command ends
    m_events.waitForPrograms();
    printWhere();
    return m_failed ? 1 : 0;
}

// The one place the key is ever printed: the user asked for it by starting the command.
bool CaptureCommand::startLiveView()
{
    // The stored live-view settings (viewers, rate, captions, HTTPS), at the address and port
    // of the command line.
    const LiveViewOptions stored = LiveViewSettings::read();
    LiveFeed::Settings feed;
    feed.framesPerSecond = stored.framesPerSecond;
    feed.captions = stored.captions && m_settings.captionEnabled;
    feed.caption = m_settings.caption;
    const QString latestPath = QDir(m_workingFolder).absoluteFilePath(m_settings.imageFile);
    m_live = std::make_unique<LiveFeed>(feed, [latestPath] {
        QFile latest(latestPath);
        return latest.open(QIODevice::ReadOnly) ? latest.readAll() : QByteArray();
    });
    LiveServerOptions options = LiveViewSettings::serverOptions(stored);
    options.address = m_line.serve->address;
    options.port = m_line.serve->port;
    // Made the first time and kept in the keyring, so that links given out keep working.
    const LiveViewSettings::Key key = LiveViewSettings::key();
    if (!key.kept)
        printLine(
            stderr, QStringLiteral("No keyring available: the live view's key lasts for this run"));
    options.key = key.key;
    options.title = m_settings.caption.title;
    if (const QString error = m_live->start(options); !error.isEmpty()) {
        fail(error);
        return false;
    }
    connect(&m_camera.video(), &VideoCapture::frameReady, this,
        [this](const QImage &frame) { m_live->frame(frame); });
    std::printf("Live view at http://%s:%u/?key=%s\n",
        LiveAddress::shown(options.address).toUtf8().constData(), unsigned(m_live->server().port()),
        options.key.constData());
    std::fflush(stdout);
    return true;
}

bool CaptureCommand::prepare()
{
    m_settings = StoredCaptureSettings::read();
    if (m_line.everySeconds)
        m_settings.intervalSeconds = *m_line.everySeconds; // how stale the published one gets
    if (!m_line.archiveFolder.isEmpty()) {
        m_settings.archive.enabled = true;
        m_settings.archive.folder = m_line.archiveFolder;
    }
    // In the window this title wipes the stored settings instead of capturing; here the
    // settings are never changed, so nothing is done at all.
    if (m_settings.caption.title == QLatin1String("ClearRegistry")) {
        fail(QStringLiteral("The title \"ClearRegistry\" asks the window to clear the settings; "
                            "nothing captured"));
        return false;
    }
    m_cycle.removeLeftovers(m_settings);
    const CameraSession::Connection connected
        = m_camera.connect(m_settings.iWidth, m_settings.iHeight);
    if (connected.error) {
        fail(QStringLiteral("Cannot connect to the video source: ") + *connected.error);
        return false;
    }
    return true;
}

void CaptureCommand::watchForMotion()
{
    m_motion.emplace(MotionSettings::read(SettingsReader()));
    connect(&m_camera.video(), &VideoCapture::frameReady, this, &CaptureCommand::motionFrame);
    if (m_line.forSeconds)
        QTimer::singleShot(*m_line.forSeconds * 1000, Qt::PreciseTimer, &m_loop, &QEventLoop::quit);
    const MotionSettings &settings = m_motion->settings();
    printLine(stdout,
        QStringLiteral("Watching for motion (sensitivity %1, minimum gap %2 s)")
            .arg(settings.sensitivity)
            .arg(settings.minimumGapSeconds));
}

// Frames that come while a cycle runs (an upload lets events through) are not watched:
// one cycle at a time.
void CaptureCommand::motionFrame(const QImage &frame)
{
    if (m_inCycle || StopSignal::requested())
        return;
    const MotionWatch::Step step = m_motion->frame(frame, VideoCapture::monotonicMs());
    if (step.reading.started || step.calmed)
        m_events.motion(step.reading.started, m_cycle.resolve(m_settings.imageFile),
            QDateTime::currentDateTime());
    if (!step.captureDue)
        return;
    printLine(stdout, MotionWatch::detectedLine());
    m_inCycle = true;
    cycle();
    m_inCycle = false;
}

// A camera that gives no frame is published as the no-video picture, as the window does;
// the reason goes to standard error and the exit status says that a picture was missed.
void CaptureCommand::cycle()
{
    if (StopSignal::requested()) {
        m_loop.quit(); // a zero pause lets the next cycle come before the socket is read
        return;
    }
    const QDateTime moment = QDateTime::currentDateTime();
    const CaptureCycle::Outcome outcome = m_cycle.run(m_settings, m_camera, moment);
    if (!outcome.grabProblem.isEmpty())
        fail(QStringLiteral("The video source gave no picture: ") + outcome.grabProblem);
    for (const QString &line : outcome.statusLines)
        printLine(stdout, line);
    if (!outcome.archiveError.isEmpty())
        fail(outcome.archiveError); // the picture is published all the same
    if (!outcome.ok()) {
        fail(outcome.error);
    } else {
        m_imagePath = outcome.imagePath;
        m_pagePath = outcome.pagePath;
        m_events.captured(outcome.imagePath, moment);
        reportCycle(outcome, moment, m_line.noUpload ? std::nullopt : upload());
    }
    afterCycle();
}

// The settings of the window's Events dialog; the keyring is asked only for a broker.
void CaptureCommand::startEvents()
{
    connect(&m_events, &EventHub::statusLine, this,
        [](const QString &line) { printLine(stdout, line); });
    connect(&m_events, &EventHub::captureRequested, this, &CaptureCommand::captureOnRequest);
    m_events.applyHooks(HookSettings::read());
    const MqttOptions mqtt = MqttSettings::read();
    if (!mqtt.enabled)
        return;
    m_events.applyMqtt(mqtt, MqttSettings::password());
    waitForBroker();
}

// Events are not kept while the broker is away, and a single capture is over long before a
// connection stands: the first cycle waits for the broker a little, never for long.
void CaptureCommand::waitForBroker()
{
    QElapsedTimer waited;
    waited.start();
    QEventLoop loop;
    QTimer poll;
    connect(&poll, &QTimer::timeout, &loop, [&] {
        if (m_events.brokerConnected() || StopSignal::requested()
            || waited.elapsed() >= LongestBrokerWaitMs)
            loop.quit();
    });
    poll.start(20);
    loop.exec();
}

// A capture asked for by the home hub: one cycle now, unless one is under way.
void CaptureCommand::captureOnRequest()
{
    if (m_inCycle || StopSignal::requested())
        return;
    m_inCycle = true;
    cycle();
    m_inCycle = false;
}

void CaptureCommand::reportCycle(
    const CaptureCycle::Outcome &outcome, const QDateTime &moment, std::optional<bool> uploaded)
{
    QFile file(outcome.imagePath);
    const QByteArray jpeg = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    m_events.cycleEnded(
        {moment, QFileInfo(outcome.imagePath).fileName(), jpeg, uploaded}, outcome.imagePath);
}

// The same sequence and lines as the window's upload, without the message box: a failure
// is the command's failure, with the technical reason on standard error.
std::optional<bool> CaptureCommand::upload()
{
    const PictureUpload::Start upload = PictureUpload::start(m_cycle.uploadRequest(m_settings));
    printLine(stdout, upload.line);
    if (!upload.request)
        return std::nullopt;
    UploadRequest withPassword = *upload.request;
    if (!prepareUpload(withPassword))
        return false;
    const UploadOutcome outcome = m_uploader->run(
        withPassword, &StopSignal::requested, [] { printLine(stdout, PictureUpload::sentLine()); });
    for (const QString &note : outcome.notes)
        printLine(stdout, note);
    if (!outcome.sent())
        fail(PictureUpload::failedLine(outcome.result.error));
    return outcome.sent();
}

// The password and the upload library are fetched by the first upload only: a run that
// sends nothing never touches the keyring or loads libcurl.
bool CaptureCommand::prepareUpload(UploadRequest &request)
{
    if (!m_uploader) {
        m_uploader = Uploader::fromModule({});
        if (!m_uploader) {
            fail(PictureUpload::failedLine(TransferModule::unavailableReason()));
            return false;
        }
        // The upload blocks the event loop; the flag reaches it where the socket cannot.
        m_uploader->abortWhen(&StopSignal::flag());
        m_settings.password = StoredCaptureSettings::readPassword();
    }
    request.userPassword = m_settings.password;
    return true;
}

// A failed cycle does not stop a repeating run: as in the window, the next one starts
// afresh, and the exit status tells that something went wrong.
void CaptureCommand::afterCycle()
{
    ++m_cyclesDone;
    const qint64 wanted = m_line.cycles();
    if ((wanted > 0 && m_cyclesDone >= wanted) || StopSignal::requested())
        m_loop.quit();
    else if (!m_line.onMotion) // motion starts the next one itself
        m_next.start(m_line.everySeconds.value_or(0) * 1000);
}

void CaptureCommand::fail(const QString &reason)
{
    m_failed = true;
    printLine(stderr, reason);
}

void CaptureCommand::printWhere() const
{
    if (m_imagePath.isEmpty())
        return;
    printLine(stdout, QStringLiteral("Picture: %1  Web page: %2").arg(m_imagePath, m_pagePath));
}
