#pragma once

#include <QByteArray>
#include <QString>

#include <array>
#include <vector>

// Decodes an archived JPEG into Y, Cb and Cr planes, as stored, without turning them into
// RGB first: the video encoder wants YUV, and the colour conversion both ways would cost
// more than the decoding itself. Decodes into its own planes, kept between pictures, or
// straight into the caller's (a video frame of the picture's size and layout), which
// saves a copy of every picture.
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

    // Reads the size and layout (into planes(), whose data stay empty). False for a
    // damaged or unreadable picture; error() says why.
    bool readHeader(const QByteArray &jpeg);
    // False for a damaged or unreadable picture (error() says why); the planes are valid
    // until the next decode.
    bool decode(const QByteArray &jpeg);
    // Decodes into the caller's planes, which must hold the picture as readHeader() found
    // it (each plane tjPlaneWidth() wide and tjPlaneHeight() tall, at least).
    bool decodeInto(const QByteArray &jpeg, const std::array<unsigned char *, 3> &planes,
        const std::array<int, 3> &strides);
    const Planes &planes() const { return m_planes; }
    const QString &error() const { return m_error; }

private:
    void reset();

    void *m_handle = nullptr; // tjhandle
    std::vector<unsigned char> m_buffer;
    Planes m_planes;
    QString m_error;
};
