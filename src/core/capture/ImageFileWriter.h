#pragma once

#include "GifEncoder.h"
#include "JpegEncoder.h"
#include "files/BackgroundSync.h"
#include "files/FileWriteResult.h"

#include <QImage>
#include <QString>

// Saves a picture as JPEG, BMP or GIF. Each file is replaced whole, so a reader sees the
// old or the new picture, never half of one, and a failed save leaves the old file. Keep
// one writer for the repeated JPEG saves of the capture cycle: it reuses its encoder.
class ImageFileWriter
{
public:
    // Baseline JPEG with 4:2:0 chroma; quality 1..100.
    FileWriteResult saveJpeg(const QImage &image, const QString &path, int quality);
    // Uncompressed, 24 bits per pixel.
    static FileWriteResult saveBmp(const QImage &image, const QString &path);
    // At most 256 colours, from the best palette for this picture. Written in line, so that
    // a program that saves no GIF does not load the GIF libraries.
    static FileWriteResult saveGif(const QImage &image, const QString &path)
    {
        return GifEncoder::save(image, path);
    }

private:
    JpegEncoder m_jpeg;
    BackgroundSync m_sync; // the JPEG is rewritten every cycle: no waiting for the disk
};
