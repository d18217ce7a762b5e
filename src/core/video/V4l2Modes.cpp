/*
 * Walks the driver's enumeration ioctls in three nested levels: pixel formats, the sizes of each
 * format, and the intervals of each size, with one VideoMode per combination. A walk counts its
 * index up from 0 until the ioctl fails, so the end of a list and a real error look alike and both
 * keep what was gathered so far. Size and interval ranges are cut down to a few picks.
 */
#include "V4l2Modes.h"

#include <linux/videodev2.h>

namespace V4l2Modes {

namespace {

bool fitsRange(QSize size, QSize minimum, QSize maximum, QSize step)
{
    // A step of 0 or less sets no limit, which also avoids a modulo by zero. From 160 in steps of
    // 16, 176 fits, but 200 does not: 40 % 16 leaves 8.
    const auto onStep
        = [](int value, int from, int by) { return by <= 0 || (value - from) % by == 0; };
    return size.width() >= minimum.width() && size.width() <= maximum.width()
        && size.height() >= minimum.height() && size.height() <= maximum.height()
        && onStep(size.width(), minimum.width(), step.width())
        && onStep(size.height(), minimum.height(), step.height());
}

QList<QSize> frameSizes(const V4l2Ioctl &io, quint32 pixelFormat)
{
    QList<QSize> sizes;
    v4l2_frmsizeenum entry{};
    entry.pixel_format = pixelFormat;
    for (; V4L2_IOCTL(io, VIDIOC_ENUM_FRAMESIZES, &entry) == 0; ++entry.index) {
        if (entry.type == V4L2_FRMSIZE_TYPE_DISCRETE) {
            sizes.append(QSize(int(entry.discrete.width), int(entry.discrete.height)));
            continue;
        }
        const v4l2_frmsize_stepwise &range = entry.stepwise;
        // One entry describes the whole range, so the walk ends here instead of asking for a next
        // index.
        return sizesInRange(QSize(int(range.min_width), int(range.min_height)),
            QSize(int(range.max_width), int(range.max_height)),
            QSize(int(range.step_width), int(range.step_height)));
    }
    return sizes;
}

VideoMode modeWith(VideoMode mode, const v4l2_fract &interval)
{
    mode.intervalNumerator = interval.numerator;
    mode.intervalDenominator = interval.denominator;
    return mode;
}

// One mode per discrete interval; a range is offered by its fastest and slowest ends.
QList<VideoMode> withIntervals(const V4l2Ioctl &io, const VideoMode &mode)
{
    QList<VideoMode> modes;
    v4l2_frmivalenum entry{};
    entry.pixel_format = mode.pixelFormat;
    entry.width = quint32(mode.size.width());
    entry.height = quint32(mode.size.height());
    for (; V4L2_IOCTL(io, VIDIOC_ENUM_FRAMEINTERVALS, &entry) == 0; ++entry.index) {
        if (entry.type == V4L2_FRMIVAL_TYPE_DISCRETE) {
            modes.append(modeWith(mode, entry.discrete));
            continue;
        }
        return {modeWith(mode, entry.stepwise.min), modeWith(mode, entry.stepwise.max)};
    }
    if (modes.isEmpty())
        modes.append(mode); // the driver does not say: rate unknown
    return modes;
}

} // namespace

QList<QSize> sizesInRange(QSize minimum, QSize maximum, QSize step)
{
    static const QList<QSize> usual{{160, 120}, {176, 144}, {320, 240}, {352, 288}, {640, 480},
        {800, 600}, {1024, 768}, {1280, 720}, {1280, 960}, {1920, 1080}, {2560, 1440},
        {3840, 2160}};
    // The two ends are added outside the loop and skipped inside it, so neither appears twice.
    // From 160x120 to 640x480 in steps of 32x24 this gives 160x120, 320x240, 352x288 and 640x480;
    // 176x144 is off the step.
    QList<QSize> sizes{minimum};
    for (const QSize &size : usual) {
        if (size != minimum && size != maximum && fitsRange(size, minimum, maximum, step))
            sizes.append(size);
    }
    if (maximum != minimum)
        sizes.append(maximum);
    return sizes;
}

QString fourccText(quint32 pixelFormat)
{
    QString text;
    // The lowest byte is the first character: 0x56595559 reads as YUYV. The mask clears the top
    // bit of each byte, and trimming drops the padding of short codes such as "Y16 ".
    for (int shift = 0; shift < 32; shift += 8)
        text += QChar(char((pixelFormat >> shift) & 0x7f));
    return text.trimmed();
}

QList<VideoMode> enumerate(const V4l2Ioctl &io)
{
    QList<VideoMode> modes;
    v4l2_fmtdesc format{};
    format.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    for (; V4L2_IOCTL(io, VIDIOC_ENUM_FMT, &format) == 0; ++format.index) {
        VideoMode mode;
        mode.pixelFormat = format.pixelformat;
        mode.formatName = QString::fromUtf8(reinterpret_cast<const char *>(format.description));
        for (const QSize &size : frameSizes(io, format.pixelformat)) {
            mode.size = size;
            modes += withIntervals(io, mode);
        }
    }
    return modes;
}

} // namespace V4l2Modes
