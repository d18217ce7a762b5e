#include "JpegFrameDecoder.h"

#include <turbojpeg.h>

namespace {

const unsigned char *bytesOf(const QByteArray &jpeg)
{
    return reinterpret_cast<const unsigned char *>(jpeg.constData());
}

} // namespace

JpegFrameDecoder::~JpegFrameDecoder()
{
    if (m_handle)
        tjDestroy(m_handle);
}

bool JpegFrameDecoder::Planes::gray() const
{
    return subsampling == TJSAMP_GRAY;
}

bool JpegFrameDecoder::readHeader(const QByteArray &jpeg)
{
    m_planes = {};
    if (!m_handle && !(m_handle = tjInitDecompress())) {
        m_error = QString::fromUtf8(tjGetErrorStr2(nullptr));
        return false;
    }
    int w = 0, h = 0, sub = 0, colours = 0;
    if (tjDecompressHeader3(m_handle, bytesOf(jpeg), jpeg.size(), &w, &h, &sub, &colours) != 0
        || w <= 0 || h <= 0 || sub < 0) {
        m_error = QString::fromUtf8(tjGetErrorStr2(m_handle));
        reset();
        return false;
    }
    m_planes.width = w;
    m_planes.height = h;
    m_planes.subsampling = sub;
    return true;
}

bool JpegFrameDecoder::decode(const QByteArray &jpeg)
{
    if (!readHeader(jpeg))
        return false;
    const int w = m_planes.width, h = m_planes.height, sub = m_planes.subsampling;
    const int planes = sub == TJSAMP_GRAY ? 1 : 3;
    std::array<unsigned char *, 3> out{};
    std::array<int, 3> strides{};
    std::array<std::size_t, 3> sizes{};
    for (int i = 0; i < planes; ++i) {
        strides[i] = tjPlaneWidth(i, w, sub);
        sizes[i] = std::size_t(tjPlaneSizeYUV(i, w, strides[i], h, sub));
    }
    m_buffer.resize(sizes[0] + sizes[1] + sizes[2]);
    out[0] = m_buffer.data();
    for (int i = 1; i < planes; ++i)
        out[i] = out[i - 1] + sizes[i - 1];
    if (!decodeInto(jpeg, out, strides))
        return false;
    m_planes.data = {out[0], out[1], out[2]};
    m_planes.strides = strides;
    return true;
}

// A warning (a picture cut short, bytes after its end) counts as damage too: the picture
// would show grey or torn in the video.
bool JpegFrameDecoder::decodeInto(const QByteArray &jpeg,
    const std::array<unsigned char *, 3> &planes, const std::array<int, 3> &strides)
{
    if (!m_handle && !readHeader(jpeg))
        return false;
    std::array<unsigned char *, 3> out = planes;
    std::array<int, 3> lines = strides;
    if (tjDecompressToYUVPlanes(
            m_handle, bytesOf(jpeg), jpeg.size(), out.data(), 0, lines.data(), 0, 0)
        != 0) {
        m_error = QString::fromUtf8(tjGetErrorStr2(m_handle));
        reset();
        return false;
    }
    return true;
}

// A header TurboJPEG refuses half-way (a size beyond its 65500 pixels) leaves the handle
// inside that header, and it would refuse every picture after it; a fresh one does not.
void JpegFrameDecoder::reset()
{
    tjDestroy(m_handle);
    m_handle = nullptr;
}
