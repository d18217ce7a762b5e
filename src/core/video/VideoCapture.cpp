/*
 * Takes a VideoDevice through the states disconnected, connected, lost and reopening. Connected()
 * opens it, Preview() starts the stream, and tick() then publishes each new frame or notices that
 * none has come for too long. A loss, whether found by tick(), a grab or a failed device call,
 * goes through reportLoss(), which closes the device and sets the time of the first retry. From
 * then on tick() does nothing but retry until comeBack(). The last sequence and its arrival time
 * form the frame watch, which restarts whenever the stream, size or mode changes.
 */
#include "VideoCapture.h"

#include <QClipboard>
#include <QElapsedTimer>
#include <QGuiApplication>

#include <algorithm>

qint64 VideoCapture::monotonicMs()
{
    // Started by the first call and shared by all later ones, so readings can be compared across
    // instances.
    static QElapsedTimer timer = [] {
        QElapsedTimer started;
        started.start();
        return started;
    }();
    return timer.elapsed();
}

VideoCapture::VideoCapture(DeviceFactory factory, Clock clock, bool ownTimer, QObject *parent)
    : QObject(parent)
    , m_factory(std::move(factory))
    , m_clock(std::move(clock))
    , m_ownTimer(ownTimer)
{
    // Connected even when the owner drives tick(): the timer then simply never starts.
    connect(&m_timer, &QTimer::timeout, this, &VideoCapture::tick);
}

VideoCapture::~VideoCapture()
{
    disconnectDevice(); // the capture thread must be gone before the device is
}

// Nothing depends on it; it is kept so that the window can say what it asked for.
void VideoCapture::InitialOption(bool on)
{
    m_initialOption = on;
}

void VideoCapture::abortWhen(const std::atomic_bool *flag)
{
    m_abort = flag;
    if (m_device)
        m_device->abortWhen(flag);
}

bool VideoCapture::ensureDevice()
{
    // The question is remembered, not the answer: a factory that returned nothing is not asked
    // again until changeDevice(). A flag given to abortWhen() before the device existed is passed
    // on here.
    if (!m_factoryAsked) {
        m_factoryAsked = true;
        m_device = m_factory ? m_factory() : nullptr;
        if (m_device)
            m_device->abortWhen(m_abort);
    }
    return m_device != nullptr;
}

void VideoCapture::changeDevice()
{
    // This leaves the component disconnected, so Connected(true) has to follow. m_size survives
    // and stays the wanted size.
    disconnectDevice();
    m_device.reset();
    m_factoryAsked = false;
}

bool VideoCapture::hasDeviceDialogs() const
{
    return m_device && m_device->info().driver != QLatin1String("network");
}

qint32 VideoCapture::DeviceCount()
{
    return ensureDevice() ? 1 : 0;
}

QString VideoCapture::deviceName() const
{
    return m_device ? m_device->name() : QString();
}

VideoStatus VideoCapture::usable()
{
    if (!ensureDevice())
        return VideoStatus::failure(QStringLiteral("No video source"));
    // Checked before the loss, since disconnecting also clears m_lost.
    if (!m_connected)
        return VideoStatus::failure(QStringLiteral("Video source not connected"));
    if (m_lost)
        return VideoStatus::failure(lostMessage());
    return VideoStatus::success();
}

VideoStatus VideoCapture::Connected(bool on)
{
    if (!on) {
        disconnectDevice();
        return VideoStatus::success();
    }
    if (!ensureDevice())
        return VideoStatus::failure(QStringLiteral("No video source"));
    // This also holds while the device is lost: the retries go on undisturbed.
    if (m_connected)
        return VideoStatus::success();
    if (VideoStatus opened = m_device->open(); !opened)
        return opened;
    m_connected = true;
    m_lost = false;
    if (m_ownTimer)
        m_timer.start(framePeriodMs());
    return VideoStatus::success();
}

void VideoCapture::disconnectDevice()
{
    m_timer.stop();
    if (m_device)
        m_device->close();
    // Clearing m_reopening too keeps a half-finished retry from carrying over into the next
    // connection.
    m_connected = m_previewing = m_lost = m_reopening = false;
    m_preview = QImage();
}

VideoStatus VideoCapture::SetFrameSize(qint32 &width, qint32 &height)
{
    if (!ensureDevice() || m_lost) {
        // Without a device the size simply stands; a lost device gets it when it comes back.
        m_size = QSize(width, height);
        return m_device ? VideoStatus::failure(lostMessage()) : VideoStatus::success();
    }
    if (VideoStatus status = usable(); !status)
        return status;
    const VideoResult<QSize> applied = checked(m_device->setFrameSize(QSize(width, height)));
    if (!applied)
        return applied.status();
    // The device may settle on another size than the one asked for. Asked for 650x490, it may
    // answer 640x480, which is then kept and written back to the caller.
    m_size = applied.value();
    width = m_size.width();
    height = m_size.height();
    restartFrameWatch();
    return VideoStatus::success();
}

VideoStatus VideoCapture::GetFrameSize(qint32 &width, qint32 &height) const
{
    width = m_size.width();
    height = m_size.height();
    return VideoStatus::success();
}

VideoStatus VideoCapture::Preview(bool on)
{
    if (VideoStatus status = usable(); !status)
        return status;
    if (!on) {
        m_device->stopStreaming();
        m_previewing = false;
        m_preview = QImage();
        return VideoStatus::success();
    }
    if (VideoStatus started = checked(m_device->startStreaming()); !started)
        return started;
    m_previewing = true;
    restartFrameWatch();
    return VideoStatus::success();
}

int VideoCapture::framePeriodMs() const
{
    const VideoMode mode = m_device ? m_device->currentMode() : VideoMode{};
    // Either part at 0 means the rate is unknown, and about 30 frames a second is assumed.
    if (!mode.intervalNumerator || !mode.intervalDenominator)
        return 33;
    // An interval of 1/30 s gives 33 ms; 1/500 s gives 2, raised to 5. The product is formed in 64
    // bits so that a large numerator cannot overflow.
    const qint64 period = 1000 * qint64(mode.intervalNumerator) / mode.intervalDenominator;
    return int(std::clamp<qint64>(period, 5, 1000));
}

void VideoCapture::restartFrameWatch()
{
    // A restarted stream may number its frames afresh, so the old sequence is forgotten. Taking
    // the time now gives the device its full stall allowance before the first frame.
    m_lastSequence = 0;
    m_lastFrameAt = m_clock();
    if (m_timer.isActive())
        m_timer.setInterval(framePeriodMs());
}

// True when the frame is one not seen before.
bool VideoCapture::noteFrame(const VideoFrame &frame)
{
    // A frame whose picture was already taken still carries its sequence, so an empty image never
    // counts as new.
    if (frame.image.isNull() || frame.sequence == m_lastSequence)
        return false;
    m_lastSequence = frame.sequence;
    m_lastFrameAt = m_clock();
    return true;
}

void VideoCapture::tick()
{
    if (!m_connected)
        return;
    if (m_lost) {
        retryIfDue();
        return;
    }
    // Without a stream no frames are due, so silence is not a stall.
    if (!m_device->isStreaming())
        return;
    const VideoFrame frame = m_device->newestFrame();
    if (noteFrame(frame)) {
        m_preview = frame.image;
        emit frameReady(frame.image);
    } else if (m_device->isLost() || m_clock() - m_lastFrameAt > m_device->watch().stallMs) {
        reportLoss();
    }
}

// A frame that came in during the last frame period, or the next one if the newest is older.
// Taken from the device, so that drawing the captions on it copies nothing in a run without
// a preview.
VideoFrame VideoCapture::freshFrame()
{
    VideoFrame frame = m_device->takeNewestFrame();
    if (noteFrame(frame))
        return frame;
    // At a period of 33 ms, a frame first noted 20 ms ago is still good enough; one noted 50 ms
    // ago is not, and the next is awaited for up to grabTimeoutMs.
    if (!frame.image.isNull() && m_clock() - m_lastFrameAt <= framePeriodMs())
        return frame;
    if (!m_device->waitForFrame(frame.sequence, grabTimeoutMs))
        return {};
    frame = m_device->takeNewestFrame();
    noteFrame(frame);
    return frame;
}

VideoResult<QImage> VideoCapture::GrabFrame()
{
    if (VideoStatus status = usable(); !status)
        return status;
    if (!m_device->isStreaming())
        return VideoStatus::failure(QStringLiteral("Video preview is not running"));
    const VideoFrame frame = freshFrame();
    if (frame.image.isNull()) {
        // A mere timeout is not reported as a loss here; tick() decides that by the device's stall
        // time.
        if (m_device->isLost())
            reportLoss();
        return VideoStatus::failure(
            m_lost ? lostMessage() : QStringLiteral("No picture from the video source"));
    }
    if (frame.image.size() != m_size) // a decoder that disagrees with the driver
        return frame.image.scaled(m_size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return frame.image;
}

VideoStatus VideoCapture::CopyFrameToClipboard()
{
    const VideoResult<QImage> frame = GrabFrame();
    if (!frame)
        return frame.status();
    if (!qGuiApp)
        return VideoStatus::failure(QStringLiteral("No clipboard"));
    QGuiApplication::clipboard()->setImage(frame.value());
    return VideoStatus::success();
}

void VideoCapture::reportLoss()
{
    if (m_lost)
        return;
    // m_previewing is left as it was, because reopen() reads it to decide whether to start the
    // stream again.
    m_lost = true;
    m_preview = QImage();
    // Read before close(), so that closing cannot wipe it.
    const QString reason = m_device->problem();
    m_device->close();
    m_failedRetries = 0;
    scheduleRetry();
    // Emitted last, so a slot that calls back finds the loss and the retry time already in place.
    emit sourceLost(
        reason.isEmpty() ? lostMessage() : lostMessage() + QStringLiteral(": ") + reason);
}

void VideoCapture::scheduleRetry()
{
    const VideoDevice::Watch watch = m_device->watch();
    // The pause doubles with each failure up to the longest allowed. With 1000 and 30000 ms it
    // runs 1000, 2000, 4000, 8000, 16000, 30000; with two equal values it stays constant. The
    // limit of 16 keeps the shift bounded however long the device is away.
    const int doublings = std::min(m_failedRetries++, 16);
    m_nextRetryAt = m_clock() + std::min(watch.firstRetryMs << doublings, watch.longestRetryMs);
}

void VideoCapture::retryIfDue()
{
    if (m_reopening) {
        awaitFirstFrame();
        return;
    }
    if (m_clock() < m_nextRetryAt)
        return;
    if (!reopen()) {
        // The device may have opened and then failed on the size or the stream, so it is closed
        // before the next attempt.
        m_device->close();
        scheduleRetry();
        return;
    }
    if (!m_device->watch().opensInBackground) {
        comeBack();
        return;
    }
    m_reopening = true;
    m_reopenedAt = m_clock();
}

// A device that opens in the background is back once a frame comes, not when it was asked.
void VideoCapture::awaitFirstFrame()
{
    const VideoFrame frame = m_device->newestFrame();
    if (frame.image.isNull()) {
        // Silence after the reopening counts as another failed attempt, so the pause goes on
        // growing.
        if (m_device->isLost() || m_clock() - m_reopenedAt > m_device->watch().stallMs) {
            m_reopening = false;
            m_device->close();
            scheduleRetry();
        }
        return;
    }
    m_reopening = false;
    // comeBack() has to run before noteFrame(), because it resets the frame watch. The other way
    // round, the next tick() would take this same frame for a new one and emit it twice.
    comeBack();
    noteFrame(frame);
    m_preview = frame.image;
    emit frameReady(frame.image);
}

void VideoCapture::comeBack()
{
    m_lost = false;
    // The next loss starts again with the shortest pause.
    m_failedRetries = 0;
    restartFrameWatch();
    emit sourceReconnected(reconnectedMessage());
}

VideoStatus VideoCapture::reopen()
{
    VideoStatus status = m_device->open();
    if (status) {
        const VideoResult<QSize> applied = m_device->setFrameSize(m_size);
        status = applied.status();
        // The device may come back with a different size, which then becomes the size in force.
        if (applied)
            m_size = applied.value();
    }
    if (status && m_previewing)
        status = m_device->startStreaming();
    return status;
}

// Passes an outcome through, noticing on the way when the device has gone.
template<typename T> T VideoCapture::checked(T outcome)
{
    // The outcome keeps the device's own error for this call; later calls get lostMessage() from
    // usable().
    if (!outcome.ok() && m_device->isLost())
        reportLoss();
    return outcome;
}

QList<VideoControl> VideoCapture::controls() const
{
    // A lost device has been closed, so it is not asked.
    return m_connected && !m_lost ? m_device->controls() : QList<VideoControl>{};
}

VideoResult<qint32> VideoCapture::setControl(quint32 id, qint32 value)
{
    if (VideoStatus status = usable(); !status)
        return status;
    return checked(m_device->setControl(id, value));
}

QList<VideoMode> VideoCapture::modes() const
{
    return m_connected && !m_lost ? m_device->modes() : QList<VideoMode>{};
}

VideoMode VideoCapture::currentMode() const
{
    return m_device ? m_device->currentMode() : VideoMode{};
}

VideoResult<QSize> VideoCapture::applyMode(const VideoMode &mode)
{
    if (VideoStatus status = usable(); !status)
        return status;
    const VideoResult<QSize> applied = checked(m_device->setMode(mode));
    if (applied) {
        // Keeps GrabFrame() and a later reopen() working with the size the mode brought.
        m_size = applied.value();
        restartFrameWatch();
    }
    return applied;
}
