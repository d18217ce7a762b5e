#include "V4l2Device.h"

#include "FrameDecoder.h"
#include "LibV4l2Seam.h"
#include "V4l2Controls.h"
#include "V4l2Modes.h"

#include <linux/videodev2.h>

#include <cerrno>
#include <fcntl.h>

V4l2Device::V4l2Device(const QString &path, std::shared_ptr<KernelSeam> seam)
    : m_path(path)
    , m_seam(std::move(seam))
{ }

V4l2Device::~V4l2Device()
{
    close();
}

std::shared_ptr<KernelSeam> V4l2Device::defaultSeam()
{
    return std::make_shared<LibV4l2Seam>();
}

bool V4l2Device::isCaptureNode(KernelSeam &seam, const QString &path)
{
    const int fd = seam.open(path.toLocal8Bit().constData(), O_RDWR | O_NONBLOCK);
    if (fd < 0)
        return false;
    const bool capture = queryCapabilities(V4l2Ioctl(seam, fd)).ok();
    seam.close(fd);
    return capture;
}

VideoResult<VideoDeviceInfo> V4l2Device::queryCapabilities(const V4l2Ioctl &io)
{
    v4l2_capability caps{};
    if (V4L2_IOCTL(io, VIDIOC_QUERYCAP, &caps))
        return VideoStatus::failure(V4l2Ioctl::describe("VIDIOC_QUERYCAP", errno));
    // A multi-node driver describes the whole device in `capabilities`; this node's own
    // abilities are in device_caps.
    const quint32 nodeCaps
        = (caps.capabilities & V4L2_CAP_DEVICE_CAPS) ? caps.device_caps : caps.capabilities;
    if (!(nodeCaps & V4L2_CAP_VIDEO_CAPTURE) || !(nodeCaps & V4L2_CAP_STREAMING))
        return VideoStatus::failure(QStringLiteral("Not a streaming video capture device"));
    const auto text = [](const __u8 *bytes) {
        return QString::fromUtf8(reinterpret_cast<const char *>(bytes));
    };
    return VideoDeviceInfo{text(caps.driver), text(caps.card), text(caps.bus_info), nodeCaps};
}

VideoStatus V4l2Device::open()
{
    if (isOpen())
        return VideoStatus::success();
    m_fd = m_seam->open(m_path.toLocal8Bit().constData(), O_RDWR | O_NONBLOCK);
    if (m_fd < 0)
        return VideoStatus::failure(QStringLiteral("Cannot open %1: %2")
                                        .arg(m_path, QString::fromLocal8Bit(strerror(errno))));
    m_lost = false;
    const VideoResult<VideoDeviceInfo> caps = queryCapabilities(io());
    VideoStatus status = caps.status();
    v4l2_format format{};
    format.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    if (status && V4L2_IOCTL(io(), VIDIOC_G_FMT, &format))
        status = failure("VIDIOC_G_FMT", errno);
    if (!status) {
        close();
        return status;
    }
    m_info = caps.value();
    adopt(format); // the camera's own format may be one we cannot read; setFrameSize fixes that
    readInterval();
    return VideoStatus::success();
}

void V4l2Device::close()
{
    stopStreaming();
    if (m_fd >= 0)
        m_seam->close(m_fd);
    m_fd = -1;
}

QList<VideoMode> V4l2Device::modes() const
{
    return isOpen() ? V4l2Modes::enumerate(io()) : QList<VideoMode>{};
}

VideoResult<QSize> V4l2Device::setFrameSize(QSize size)
{
    return applyFormat(V4L2_PIX_FMT_RGB24, size);
}

VideoResult<QSize> V4l2Device::setMode(const VideoMode &mode)
{
    // Keep the chosen format when we can read it ourselves: libv4l2 would otherwise pick
    // the camera's format for RGB24 on its own, and YUYV and MJPEG differ a lot in rate.
    const quint32 format
        = FrameDecoder::supports(mode.pixelFormat) ? mode.pixelFormat : V4L2_PIX_FMT_RGB24;
    const bool wasStreaming = isStreaming();
    stopStreaming();
    VideoResult<QSize> applied = applyFormat(format, mode.size);
    if (applied && mode.intervalNumerator && mode.intervalDenominator)
        applyInterval(mode.intervalNumerator, mode.intervalDenominator);
    if (applied && wasStreaming) {
        if (VideoStatus started = startStreaming(); !started)
            return started;
    }
    return applied;
}

VideoResult<QSize> V4l2Device::applyFormat(quint32 pixelFormat, QSize size)
{
    if (!isOpen())
        return VideoStatus::failure(QStringLiteral("The video device is not open"));
    const bool wasStreaming = isStreaming();
    stopStreaming(); // drivers refuse a new format while buffers are allocated
    v4l2_format format{};
    format.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    format.fmt.pix.width = quint32(size.width());
    format.fmt.pix.height = quint32(size.height());
    format.fmt.pix.pixelformat = pixelFormat;
    format.fmt.pix.field = V4L2_FIELD_ANY;
    // Our own buffers are released by now, so a busy device streams to someone else:
    // another program, or another profile of this one.
    if (const int error = negotiate(format))
        return error == EBUSY ? inUse() : failure("VIDIOC_S_FMT", error);
    VideoStatus status = adopt(format);
    if (status && wasStreaming)
        status = startStreaming();
    if (!status)
        return status;
    return m_layout.size;
}

// Tries the format, sets what the driver proposed and leaves in `format` what it applied.
// A driver that rejects the size outright keeps its old format, which is then read back.
int V4l2Device::negotiate(v4l2_format &format)
{
    const v4l2_format wanted = format;
    if (V4L2_IOCTL(io(), VIDIOC_TRY_FMT, &format))
        format = wanted; // TRY_FMT is optional for drivers; S_FMT has the last word
    int error = V4L2_IOCTL(io(), VIDIOC_S_FMT, &format);
    if (error == EINVAL) {
        format = {};
        format.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        error = V4L2_IOCTL(io(), VIDIOC_G_FMT, &format);
    }
    return error;
}

VideoStatus V4l2Device::adopt(const v4l2_format &format)
{
    const v4l2_pix_format &pix = format.fmt.pix;
    m_layout.pixelFormat = pix.pixelformat;
    m_layout.size = QSize(int(pix.width), int(pix.height));
    const int packed = pix.pixelformat == V4L2_PIX_FMT_YUYV ? 2 : 3;
    m_layout.bytesPerLine = pix.bytesperline ? int(pix.bytesperline) : int(pix.width) * packed;
    m_layout.imageBytes = pix.sizeimage;
    m_mode.pixelFormat = pix.pixelformat;
    m_mode.formatName = V4l2Modes::fourccText(pix.pixelformat);
    m_mode.size = m_layout.size;
    if (!FrameDecoder::supports(pix.pixelformat))
        return VideoStatus::failure(
            QStringLiteral("The device delivers %1 pictures, which cannot be shown")
                .arg(m_mode.formatName));
    return VideoStatus::success();
}

void V4l2Device::readInterval()
{
    v4l2_streamparm parm{};
    parm.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    if (V4L2_IOCTL(io(), VIDIOC_G_PARM, &parm))
        return; // many drivers cannot tell their rate
    m_mode.intervalNumerator = parm.parm.capture.timeperframe.numerator;
    m_mode.intervalDenominator = parm.parm.capture.timeperframe.denominator;
}

void V4l2Device::applyInterval(quint32 numerator, quint32 denominator)
{
    v4l2_streamparm parm{};
    parm.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    parm.parm.capture.timeperframe = {numerator, denominator};
    if (V4L2_IOCTL(io(), VIDIOC_S_PARM, &parm) == 0) {
        m_mode.intervalNumerator = parm.parm.capture.timeperframe.numerator;
        m_mode.intervalDenominator = parm.parm.capture.timeperframe.denominator;
    }
}

VideoStatus V4l2Device::failure(const char *what, int error)
{
    if (error == ENODEV)
        m_lost = true;
    return VideoStatus::failure(V4l2Ioctl::describe(what, error));
}

VideoStatus V4l2Device::inUse() const
{
    return VideoStatus::failure(
        QStringLiteral("The camera %1 is in use by another program").arg(m_path));
}

VideoStatus V4l2Device::startStreaming()
{
    if (!isOpen())
        return VideoStatus::failure(QStringLiteral("The video device is not open"));
    if (isStreaming())
        return VideoStatus::success();
    auto stream = std::make_unique<V4l2Stream>(*m_seam, m_fd, m_layout);
    const VideoStatus status = stream->start(bufferCount);
    if (!status) {
        if (errno == ENODEV)
            m_lost = true;
        return errno == EBUSY ? inUse() : status;
    }
    m_stream = std::move(stream);
    return status;
}

void V4l2Device::stopStreaming()
{
    m_stream.reset(); // joins the capture thread before the buffers go
}

VideoFrame V4l2Device::newestFrame()
{
    return m_stream ? m_stream->newest() : VideoFrame{};
}

VideoFrame V4l2Device::takeNewestFrame()
{
    return m_stream ? m_stream->take() : VideoFrame{};
}

bool V4l2Device::waitForFrame(quint64 sequence, int timeoutMs)
{
    return m_stream && m_stream->waitForFrame(sequence, timeoutMs);
}

bool V4l2Device::isLost() const
{
    return m_lost || (m_stream && m_stream->isLost());
}

QList<VideoControl> V4l2Device::controls() const
{
    return isOpen() ? V4l2Controls::enumerate(io()) : QList<VideoControl>{};
}

VideoResult<qint32> V4l2Device::setControl(quint32 id, qint32 value)
{
    if (!isOpen())
        return VideoStatus::failure(QStringLiteral("The video device is not open"));
    v4l2_control control{id, value};
    if (const int error = V4L2_IOCTL(io(), VIDIOC_S_CTRL, &control))
        return failure("VIDIOC_S_CTRL", error);
    // Drivers clamp and round; what counts is what the device holds now. A button has no
    // value to read.
    return V4l2Controls::read(io(), id).value_or(control.value);
}
