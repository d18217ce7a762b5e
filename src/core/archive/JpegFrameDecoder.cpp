#include "JpegFrameDecoder.h"

#include <turbojpeg.h>

JpegFrameDecoder::~JpegFrameDecoder()
{
    if (m_handle)
        tjDestroy(m_handle);
}

bool JpegFrameDecoder::Planes::gray() const
{
    return subsampling == TJSAMP_GRAY;
}

// A warning (a picture cut short, bytes after its end) counts as damage too: the picture
// would show grey or torn in the video.
bool JpegFrameDecoder::decode(const QByteArray &jpeg)
{
    if (!m_handle && !(m_handle = tjInitDecompress())) {
        m_error = QString::fromUtf8(tjGetErrorStr2(nullptr));
        return false;
    }
    const auto *bytes = reinterpret_cast<const unsigned char *>(jpeg.constData());
    int w = 0, h = 0, sub = 0, colours = 0;
    if (tjDecompressHeader3(m_handle, bytes, jpeg.size(), &w, &h, &sub, &colours) != 0 || w <= 0
        || h <= 0 || sub < 0) {
        m_error = QString::fromUtf8(tjGetErrorStr2(m_handle));
        return false;
    }
    const int planes = sub == TJSAMP_GRAY ? 1 : 3;
    std::array<unsigned char *, 3> out{};
    std::array<int, 3> strides{};
    std::size_t total = 0;
    for (int i = 0; i < planes; ++i) {
        strides[i] = tjPlaneWidth(i, w, sub);
        total += std::size_t(tjPlaneSizeYUV(i, w, strides[i], h, sub));
    }
    m_buffer.resize(total);
    std::size_t offset = 0;
    for (int i = 0; i < planes; ++i) {
        out[i] = m_buffer.data() + offset;
        offset += std::size_t(tjPlaneSizeYUV(i, w, strides[i], h, sub));
    }
    if (tjDecompressToYUVPlanes(m_handle, bytes, jpeg.size(), out.data(), w, strides.data(), h, 0)
        != 0) {
        m_error = QString::fromUtf8(tjGetErrorStr2(m_handle));
        return false;
    }
    m_planes = {w, h, sub, {out[0], out[1], out[2]}, strides};
    return true;
}
