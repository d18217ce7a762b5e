/*
 * Compresses a QImage with TurboJPEG into a buffer the encoder owns and returns a view of it.
 * encode() converts the picture only when pixelFormatOf() finds no match, creates the compressor
 * on first use and has reserve() provide worst-case room before compressing. Calls share the
 * handle and the buffer, so one encoder must not work on two pictures at once.
 */
#include "JpegEncoder.h"

#include <turbojpeg.h>

#include <algorithm>
#include <limits>

namespace {

// TurboJPEG's name for how a QImage keeps its pixels, or -1 when it needs converting.
int pixelFormatOf(QImage::Format format)
{
    switch (format) {
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
        // 0xffRRGGBB words: B, G, R, X in memory on a little-endian machine
        return Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? TJPF_BGRX : TJPF_XRGB;
    case QImage::Format_RGB888:
        return TJPF_RGB;
    case QImage::Format_RGBX8888:
    case QImage::Format_RGBA8888:
        return TJPF_RGBX;
    default:
        return -1;
    }
}

} // namespace

JpegEncoder::~JpegEncoder()
{
    tjFree(m_buffer);
    if (m_handle)
        tjDestroy(m_handle);
}

JpegEncoder::Encoded JpegEncoder::encode(const QImage &image, int quality)
{
    if (image.isNull())
        return {{}, QStringLiteral("there is no picture")};
    const QImage source
        = pixelFormatOf(image.format()) < 0 ? image.convertToFormat(QImage::Format_RGB32) : image;
    if (!m_handle && !(m_handle = tjInitCompress()))
        return {{}, QString::fromUtf8(tjGetErrorStr2(nullptr))};
    if (!reserve(tjBufSize(source.width(), source.height(), TJSAMP_420)))
        return {{}, QStringLiteral("out of memory")};

    unsigned long size = m_capacity;
    // TJFLAG_NOREALLOC keeps TurboJPEG from replacing m_buffer, which works only because reserve()
    // made room for the worst case; size comes back as the JPEG's real length.
    const int failed = tjCompress2(m_handle, source.constBits(), source.width(),
        int(source.bytesPerLine()), source.height(), pixelFormatOf(source.format()), &m_buffer,
        &size, TJSAMP_420, std::clamp(quality, 1, 100), TJFLAG_NOREALLOC);
    if (failed)
        return {{}, lastError()};
    return {QByteArrayView(m_buffer, qsizetype(size)), {}};
}

// Grows only: after a 1280x720 frame, a 640x480 one fits in the same buffer.
bool JpegEncoder::reserve(unsigned long size)
{
    if (size <= m_capacity && m_buffer)
        return true;
    if (size == 0 || size > (unsigned long)std::numeric_limits<int>::max())
        return false; // tjBufSize() reports an impossible size as -1
    tjFree(m_buffer);
    m_buffer = tjAlloc(int(size));
    // Zero after a failed allocation, so that the next call tries again.
    m_capacity = m_buffer ? size : 0;
    return m_buffer != nullptr;
}

QString JpegEncoder::lastError() const
{
    return QString::fromUtf8(tjGetErrorStr2(m_handle));
}
