/*
 * Connects to a camera and supplies a picture for each cycle. connect decides whether a device
 * exists and take relies on that answer, so before the first connect, or after one that found no
 * device, take gives the built-in picture without asking the camera.
 */
#include "CameraSession.h"

#include "BuiltInPictures.h"
#include "V4l2Device.h"
#include "VideoDeviceFactory.h"

#include <QDateTime>

CameraSession::CameraSession(const QString &choice, bool livePreview)
    : CameraSession(std::make_unique<VideoCapture>(
        [choice] {
            // The choice is captured by value because VideoCapture holds on to nothing of the
            // caller's string.
            return VideoDeviceFactory::create(
                choice, &QDateTime::currentDateTime, V4l2Device::defaultSeam());
        },
        &VideoCapture::monotonicMs, livePreview))
{ }

CameraSession::CameraSession(std::unique_ptr<VideoCapture> video)
    : m_video(std::move(video))
{ }

CameraSession::~CameraSession() = default;

// Connected, then the stored size (the device may write back another), then the preview.
CameraSession::Connection CameraSession::connect(qint32 &width, qint32 &height)
{
    m_noVideo = m_video->DeviceCount() == 0;
    if (m_noVideo) {
        width = 160;
        height = 120;
        m_video->SetFrameSize(width, height);
        return {true, noDeviceLine(), std::nullopt};
    }
    // Each step runs only if the one before succeeded, so status ends up holding the first error.
    VideoStatus status = m_video->Connected(true);
    if (status)
        status = m_video->SetFrameSize(width, height);
    if (status)
        status = m_video->Preview(true);
    if (!status)
        return {false, {}, status.error()};
    return {false, connectedLine(), std::nullopt};
}

CameraSession::Picture CameraSession::take()
{
    if (m_noVideo)
        return {BuiltInPictures::imgNoVideoSource(), true, {}};
    // A lost camera is tried again here too, for a session without a preview timer.
    if (m_video->isLost())
        m_video->tick();
    const VideoResult<QImage> frame = m_video->GrabFrame();
    // Both fallbacks set noVideo; only this one carries a problem text, which separates a failed
    // grab from having no device.
    if (!frame)
        return {BuiltInPictures::imgNoVideoSource(), true, frame.error()};
    return {frame.value(), false, {}};
}
