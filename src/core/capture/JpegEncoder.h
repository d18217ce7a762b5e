#pragma once

#include <QByteArrayView>
#include <QImage>
#include <QString>

// Baseline JPEG with 4:2:0 chroma through TurboJPEG. Keeps its compressor and output
// buffer from one picture to the next: a capture cycle encodes a frame of the same size
// every time, and allocating them anew would cost more than the copy it saves.
class JpegEncoder
{
public:
    struct Encoded
    {
        QByteArrayView bytes; // valid until the next encode() or the encoder's end
        QString error; // empty on success
    };

    JpegEncoder() = default;
    ~JpegEncoder();
    JpegEncoder(const JpegEncoder &) = delete;
    JpegEncoder &operator=(const JpegEncoder &) = delete;

    // quality 1..100; values outside are brought into range.
    Encoded encode(const QImage &image, int quality);

private:
    bool reserve(unsigned long size);
    QString lastError() const;

    void *m_handle = nullptr; // tjhandle, created on first use
    unsigned char *m_buffer = nullptr;
    unsigned long m_capacity = 0;
};
