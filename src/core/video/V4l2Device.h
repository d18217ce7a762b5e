#pragma once

#include "FrameLayout.h"
#include "KernelSeam.h"
#include "V4l2Stream.h"
#include "VideoDevice.h"

#include <memory>

struct v4l2_format;

// A V4L2 capture node. It asks for RGB24 (libv4l2 converts from the camera's own format),
// keeps the format exactly as the driver writes it back, and streams through V4l2Stream.
// Every kernel call goes through the seam given to it.
class V4l2Device : public VideoDevice
{
public:
    static constexpr int bufferCount = 4;

    explicit V4l2Device(const QString &path, std::shared_ptr<KernelSeam> seam = defaultSeam());
    ~V4l2Device() override;

    static std::shared_ptr<KernelSeam> defaultSeam();
    // Whether the node is a video capture device that can stream.
    static bool isCaptureNode(KernelSeam &seam, const QString &path);

    QString name() const override { return m_path; }
    VideoStatus open() override;
    void close() override;
    bool isOpen() const override { return m_fd >= 0; }
    VideoDeviceInfo info() const override { return m_info; }

    QList<VideoMode> modes() const override;
    VideoMode currentMode() const override { return m_mode; }
    VideoResult<QSize> setFrameSize(QSize size) override;
    VideoResult<QSize> setMode(const VideoMode &mode) override;
    FrameLayout layout() const { return m_layout; }

    VideoStatus startStreaming() override;
    void stopStreaming() override;
    bool isStreaming() const override { return m_stream != nullptr; }
    VideoFrame newestFrame() override;
    VideoFrame takeNewestFrame() override;
    bool waitForFrame(quint64 sequence, int timeoutMs) override;
    bool isLost() const override;

    QList<VideoControl> controls() const override;
    VideoResult<qint32> setControl(quint32 id, qint32 value) override;

private:
    static VideoResult<VideoDeviceInfo> queryCapabilities(const V4l2Ioctl &io);
    VideoResult<QSize> applyFormat(quint32 pixelFormat, QSize size);
    int negotiate(v4l2_format &format);
    VideoStatus adopt(const v4l2_format &format);
    void readInterval();
    void applyInterval(quint32 numerator, quint32 denominator);
    VideoStatus failure(const char *what, int error);
    VideoStatus inUse() const;
    V4l2Ioctl io() const { return V4l2Ioctl(*m_seam, m_fd); }

    QString m_path;
    std::shared_ptr<KernelSeam> m_seam;
    int m_fd = -1;
    bool m_lost = false;
    VideoDeviceInfo m_info;
    FrameLayout m_layout;
    VideoMode m_mode;
    std::unique_ptr<V4l2Stream> m_stream;
};
