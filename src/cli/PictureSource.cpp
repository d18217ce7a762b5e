/*
 * Supplies a capture run with pictures through one VideoCapture. connect() settles the frame size
 * and, with a device, opens it and starts the preview; take() then grabs one frame per call, or
 * returns the built-in picture when there is no device.
 */
#include "PictureSource.h"

#include "capture/BuiltInPictures.h"
#include "video/V4l2Device.h"
#include "video/VideoDeviceFactory.h"

#include <QDateTime>
#include <QElapsedTimer>

namespace {

// Milliseconds since the first call: the static timer starts once and is shared by later calls.
qint64 monotonicMs()
{
    static const QElapsedTimer timer = [] {
        QElapsedTimer started;
        started.start();
        return started;
    }();
    return timer.elapsed();
}

} // namespace

// No timer of its own: a headless run asks for one frame at a time and needs no preview.
PictureSource::PictureSource(const QString &choice)
    : m_video(std::make_unique<VideoCapture>(
        [choice] {
            return VideoDeviceFactory::create(
                choice, &QDateTime::currentDateTime, V4l2Device::defaultSeam());
        },
        &monotonicMs, false))
{ }

PictureSource::~PictureSource() = default;

bool PictureSource::hasDevice()
{
    return m_video->DeviceCount() != 0;
}

VideoStatus PictureSource::connect(qint32 &width, qint32 &height)
{
    if (!hasDevice()) {
        width = 160;
        height = 120;
        return m_video->SetFrameSize(width, height);
    }
    if (VideoStatus status = m_video->Connected(true); !status)
        return status;
    if (VideoStatus status = m_video->SetFrameSize(width, height); !status)
        return status;
    return m_video->Preview(true);
}

PictureSource::Picture PictureSource::take()
{
    if (!hasDevice())
        return {BuiltInPictures::imgNoVideoSource(), CaptureRun::Source::NoVideo, {}};
    VideoResult<QImage> frame = m_video->GrabFrame();
    // A failed grab still names Device as the source, with a null image and the error, which sets
    // it apart from having no device.
    if (!frame)
        return {{}, CaptureRun::Source::Device, frame.error()};
    return {frame.value(), CaptureRun::Source::Device, {}};
}
