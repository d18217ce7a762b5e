#include "FrameDecoder.h"

#include <linux/videodev2.h>
#include <turbojpeg.h>

#include <algorithm>
#include <memory>

namespace FrameDecoder {

namespace {

bool fits(std::size_t bytesUsed, const FrameLayout &layout, int bytesPerPixel)
{
    const int rowBytes = layout.size.width() * bytesPerPixel;
    return layout.size.isValid() && layout.bytesPerLine >= rowBytes
        && bytesUsed >= std::size_t(layout.bytesPerLine) * (layout.size.height() - 1) + rowBytes;
}

// Frames are handed on as 32-bit pixels: the live view draws them and the JPEG encoder
// reads them without another conversion. `red` is 0 for RGB24, 2 for BGR24.
QImage copyRgb(const uchar *data, const FrameLayout &layout, int red)
{
    QImage image(layout.size, QImage::Format_RGB32);
    for (int y = 0; y < layout.size.height(); ++y) {
        const uchar *in = data + std::size_t(y) * layout.bytesPerLine;
        auto *out = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < layout.size.width(); ++x, in += 3)
            out[x] = qRgb(in[red], in[1], in[2 - red]);
    }
    return image;
}

uchar toByte(int value)
{
    return uchar(std::clamp(value, 0, 255));
}

// BT.601 limited range, in integers: the usual webcam YUV.
QRgb yuvToRgb(int y, int u, int v)
{
    const int c = 298 * (y - 16);
    const int d = u - 128;
    const int e = v - 128;
    return qRgb(toByte((c + 409 * e + 128) >> 8), toByte((c - 100 * d - 208 * e + 128) >> 8),
        toByte((c + 516 * d + 128) >> 8));
}

QImage convertYuyv(const uchar *data, const FrameLayout &layout)
{
    QImage image(layout.size, QImage::Format_RGB32);
    for (int y = 0; y < layout.size.height(); ++y) {
        const uchar *in = data + std::size_t(y) * layout.bytesPerLine;
        auto *out = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x + 1 < layout.size.width(); x += 2, in += 4, out += 2) {
            out[0] = yuvToRgb(in[0], in[1], in[3]);
            out[1] = yuvToRgb(in[2], in[1], in[3]);
        }
    }
    return image;
}

struct TjFree
{
    void operator()(void *handle) const { tjDestroy(handle); }
};
using TjHandle = std::unique_ptr<void, TjFree>;

// Straight into Qt's 32-bit layout (B, G, R, X in memory on this little-endian machine).
std::optional<QImage> decodeJpegWith(tjhandle tj, const uchar *data, unsigned long size)
{
    int width = 0, height = 0, subsampling = 0, colourspace = 0;
    if (tjDecompressHeader3(tj, data, size, &width, &height, &subsampling, &colourspace)
        || width <= 0 || height <= 0)
        return std::nullopt;
    QImage image(width, height, QImage::Format_RGB32);
    if (image.isNull())
        return std::nullopt;
    const int flags = TJFLAG_FASTDCT | TJFLAG_NOREALLOC;
    // A frame cut short still shows what came (a warning); only a fatal error drops it.
    if (tjDecompress2(tj, data, size, image.bits(), width, int(image.bytesPerLine()), height,
            TJPF_BGRX, flags)
        && tjGetErrorCode(tj) == TJERR_FATAL)
        return std::nullopt;
    return image;
}

// One decompressor per capture thread, kept for the stream's life; after a broken frame it
// is made anew, since TurboJPEG does not promise that a handle recovers from every error.
std::optional<QImage> decodeJpeg(const uchar *data, std::size_t bytesUsed)
{
    thread_local TjHandle handle;
    if (!handle)
        handle.reset(tjInitDecompress());
    if (!handle)
        return std::nullopt;
    std::optional<QImage> image = decodeJpegWith(handle.get(), data, (unsigned long)bytesUsed);
    if (!image)
        handle.reset();
    return image;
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
        return fits(bytesUsed, layout, 3) ? std::optional(copyRgb(data, layout, 0)) : std::nullopt;
    case V4L2_PIX_FMT_BGR24:
        return fits(bytesUsed, layout, 3) ? std::optional(copyRgb(data, layout, 2)) : std::nullopt;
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
