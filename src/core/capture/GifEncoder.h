#pragma once

#include "files/FileWriteResult.h"

#include <QByteArray>
#include <QImage>
#include <QString>

// GIF with the best 256-colour palette libimagequant finds for the picture (dithered), so
// a photograph keeps its look instead of banding into a fixed palette.
namespace GifEncoder {

struct Encoded
{
    QByteArray bytes;
    QString error; // empty on success
};

Encoded encode(const QImage &image);
// Encodes and replaces the file whole.
FileWriteResult save(const QImage &image, const QString &path);

} // namespace GifEncoder
