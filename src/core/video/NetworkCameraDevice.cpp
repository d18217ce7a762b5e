/*
 * Presents one network stream as a video device. open() creates the stream and starts a thread
 * that does nothing but run it; the caller's thread then sets the size, waits and fetches pictures
 * through the stream's own methods. The size, the streaming flag and the last frame carry no lock,
 * as the reader thread never touches them. Frames come only after both open() and
 * startStreaming(), and close() takes everything back to the unopened state.
 */
#include "NetworkCameraDevice.h"

#include <algorithm>

namespace {

constexpr QSize Smallest{32, 24};
constexpr QSize Largest{3840, 2160};
constexpr int CameraRate = 15; // for the preview's timer: the camera's own rate is its own

} // namespace

NetworkCameraDevice::NetworkCameraDevice(const QString &address, const QString &user,
    const QString &password, NetworkStream::Options options)
    : m_address(NetworkAddress::parse(address, &m_refusal, user, password))
    , m_options(options)
{ }

NetworkCameraDevice::~NetworkCameraDevice()
{
    // A std::thread destroyed while still joinable terminates the program, so the reader has to be
    // joined first.
    close();
}

VideoDevice::Watch NetworkCameraDevice::watch() const
{
    // The stream's own limits go first, with their reasons; this one only backs them up.
    const auto longest = std::max(m_options.openLimit, m_options.stallLimit);
    // One second past the longer limit: with both at the default 10 s this is 11000 ms.
    return {qint64(longest.count()) + 1000, 1000, 30'000, true};
}

QString NetworkCameraDevice::problem() const
{
    const QString reason = m_stream ? m_stream->problem() : QString();
    return reason.isEmpty() ? reason : QStringLiteral("%1: %2").arg(name(), reason);
}

QString NetworkCameraDevice::name() const
{
    return m_address ? m_address->shown() : QStringLiteral("network camera");
}

VideoStatus NetworkCameraDevice::open()
{
    if (!m_address)
        return VideoStatus::failure(m_refusal);
    if (m_stream)
        return VideoStatus::success();
    m_stream = std::make_unique<NetworkStream>(*m_address, m_options, abortFlag());
    m_openedAt = std::chrono::steady_clock::now();
    // The thread holds a bare pointer, so the stream must outlive it; close() sees to that.
    m_reader = std::thread([stream = m_stream.get()] { stream->run(); });
    m_last = {};
    return VideoStatus::success();
}

// Ends a pending open or read as well: the stream's library polls for the stop.
void NetworkCameraDevice::close()
{
    if (!m_stream)
        return;
    // The order matters: stop() makes run() return, join() waits for that, and only then may the
    // stream be freed.
    m_stream->stop();
    m_reader.join();
    m_stream.reset();
    m_streaming = false;
    m_last = {};
}

VideoDeviceInfo NetworkCameraDevice::info() const
{
    VideoDeviceInfo info;
    info.driver = QStringLiteral("network");
    info.card = name();
    if (m_stream) {
        const NetworkStream::Description stream = m_stream->description();
        info.busInfo = QStringLiteral("%1 %2x%3")
                           .arg(stream.codec)
                           .arg(stream.size.width())
                           .arg(stream.size.height());
    }
    return info;
}

VideoMode NetworkCameraDevice::currentMode() const
{
    VideoMode mode;
    mode.size = m_size;
    mode.intervalNumerator = 1;
    mode.intervalDenominator = CameraRate;
    return mode;
}

VideoResult<QSize> NetworkCameraDevice::setFrameSize(QSize size)
{
    // Width and height are clamped separately, so the proportions can change: 10x5000 becomes
    // 32x2160.
    m_size = size.expandedTo(Smallest).boundedTo(Largest);
    // The kept frame has the old size; dropping it makes newestFrame() scale the same picture
    // afresh.
    m_last = {};
    return m_size;
}

VideoStatus NetworkCameraDevice::startStreaming()
{
    if (!m_stream)
        return VideoStatus::failure(QStringLiteral("Network camera not open"));
    m_streaming = true;
    return VideoStatus::success();
}

VideoFrame NetworkCameraDevice::newestFrame()
{
    if (!m_stream || !m_streaming || m_stream->ended())
        return {};
    // Sequence 0 marks an empty m_last. Otherwise an unchanged sequence means no newer picture has
    // come, and the scaling is spared.
    if (m_last.sequence != 0 && m_last.sequence == m_stream->sequence())
        return m_last;
    quint64 sequence = 0;
    QImage image = m_stream->picture(m_size, &sequence);
    if (image.isNull())
        return {};
    m_last = {image, sequence};
    return m_last;
}

// While the first connection is still being made, the wait lasts until it is bounded anyway.
bool NetworkCameraDevice::waitForFrame(quint64 sequence, int timeoutMs)
{
    if (!m_stream || !m_streaming)
        return false;
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    // With a 10 s limit, a 100 ms wait begun 2 s after open() may last up to 8 s. Once the stream
    // has opened, the caller's timeout alone counts.
    if (!m_stream->opened())
        until = std::max(until, m_openedAt + m_options.openLimit);
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        until - std::chrono::steady_clock::now());
    // The deadline can already have passed by now; a negative remainder becomes a plain check
    // without waiting.
    return m_stream->waitForPicture(sequence, std::max(left, std::chrono::milliseconds(0)));
}

VideoResult<qint32> NetworkCameraDevice::setControl(quint32, qint32)
{
    return VideoStatus::failure(QStringLiteral("A network camera has no controls here"));
}
