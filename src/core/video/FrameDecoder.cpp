#include "FrameDecoder.h"

#include <linux/videodev2.h>

#include <algorithm>
#include <cstring>

namespace FrameDecoder {

namespace {

bool fits(std::size_t bytesUsed, const FrameLayout &layout, int bytesPerPixel)
{
    const int rowBytes = layout.size.width() * bytesPerPixel;
    return layout.size.isValid() && layout.bytesPerLine >= rowBytes
        && bytesUsed >= std::size_t(layout.bytesPerLine) * (layout.size.height() - 1) + rowBytes;
}

QImage copyRgb(const uchar *data, const FrameLayout &layout)
{
    QImage image(layout.size, QImage::Format_RGB888);
    const int rowBytes = layout.size.width() * 3;
    for (int y = 0; y < layout.size.height(); ++y)
        std::memcpy(image.scanLine(y), data + std::size_t(y) * layout.bytesPerLine, rowBytes);
    return image;
}

uchar toByte(int value)
{
    return uchar(std::clamp(value, 0, 255));
}

// BT.601 limited range, in integers: the usual webcam YUV.
void yuvToRgb(int y, int u, int v, uchar *out)
{
    const int c = 298 * (y - 16);
    const int d = u - 128;
    const int e = v - 128;
    out[0] = toByte((c + 409 * e + 128) >> 8);
    out[1] = toByte((c - 100 * d - 208 * e + 128) >> 8);
    out[2] = toByte((c + 516 * d + 128) >> 8);
}

QImage convertYuyv(const uchar *data, const FrameLayout &layout)
{
    QImage image(layout.size, QImage::Format_RGB888);
    for (int y = 0; y < layout.size.height(); ++y) {
        const uchar *in = data + std::size_t(y) * layout.bytesPerLine;
        uchar *out = image.scanLine(y);
        for (int x = 0; x + 1 < layout.size.width(); x += 2, in += 4, out += 6) {
            yuvToRgb(in[0], in[1], in[3], out);
            yuvToRgb(in[2], in[1], in[3], out + 3);
        }
    }
    return image;
}

std::optional<QImage> decodeJpeg(const uchar *data, std::size_t bytesUsed)
{
    QImage image = QImage::fromData(data, int(bytesUsed), "JPEG");
    if (image.isNull())
        return std::nullopt;
    return image.convertToFormat(QImage::Format_RGB888);
}

} // namespace

bool supports(quint32 pixelFormat)
{
    switch (pixelFormat) {
    case V4L2_PIX_FMT_RGB24:
    case V4L2_PIX_FMT_BGR24:
    case V4L2_PIX_FMT_YUYV:
    case V4L2_PIX_FMT_MJPEG:
    case V4L2_PIX_FMT_JPEG:
        return true;
    default:
        return false;
    }
}

std::optional<QImage> decode(const uchar *data, std::size_t bytesUsed, const FrameLayout &layout)
{
    switch (layout.pixelFormat) {
    case V4L2_PIX_FMT_RGB24:
        return fits(bytesUsed, layout, 3) ? std::optional(copyRgb(data, layout)) : std::nullopt;
    case V4L2_PIX_FMT_BGR24:
        if (!fits(bytesUsed, layout, 3))
            return std::nullopt;
        return copyRgb(data, layout).rgbSwapped();
    case V4L2_PIX_FMT_YUYV:
        return fits(bytesUsed, layout, 2) ? std::optional(convertYuyv(data, layout)) : std::nullopt;
    case V4L2_PIX_FMT_MJPEG:
    case V4L2_PIX_FMT_JPEG:
        return decodeJpeg(data, bytesUsed);
    default:
        return std::nullopt;
    }
}

} // namespace FrameDecoder
