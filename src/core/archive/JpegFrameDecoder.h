#pragma once

#include <QByteArray>
#include <QString>

#include <array>
#include <vector>

// Decodes an archived JPEG into its own Y, Cb and Cr planes, as stored, without turning
// them into RGB first: the video encoder wants YUV, and the colour conversion both ways
// would cost more than the decoding itself. Keeps its handle and planes between pictures.
class JpegFrameDecoder
{
public:
    struct Planes
    {
        int width = 0;
        int height = 0;
        int subsampling = -1; // TJSAMP_*
        std::array<const unsigned char *, 3> data{};
        std::array<int, 3> strides{};
        bool gray() const;
    };

    JpegFrameDecoder() = default;
    ~JpegFrameDecoder();
    JpegFrameDecoder(const JpegFrameDecoder &) = delete;
    JpegFrameDecoder &operator=(const JpegFrameDecoder &) = delete;

    // False for a damaged or unreadable picture (error() says why); the planes are valid
    // until the next decode.
    bool decode(const QByteArray &jpeg);
    const Planes &planes() const { return m_planes; }
    const QString &error() const { return m_error; }

private:
    void *m_handle = nullptr; // tjhandle
    std::vector<unsigned char> m_buffer;
    Planes m_planes;
    QString m_error;
};
