/*
 * Encodes a picture in memory first and passes the finished bytes to AtomicFile, so an encoder
 * failure returns before the target path is touched.
 */
#include "ImageFileWriter.h"

#include "files/AtomicFile.h"

#include <QBuffer>

FileWriteResult ImageFileWriter::saveJpeg(const QImage &image, const QString &path, int quality)
{
    const JpegEncoder::Encoded jpeg = m_jpeg.encode(image, quality);
    if (!jpeg.error.isEmpty())
        return FileWriteResult::failure(path, jpeg.error);
    // The bytes are a view into m_jpeg's buffer, which the next encode() overwrites.
    return AtomicFile::write(path, jpeg.bytes, m_sync);
}

FileWriteResult ImageFileWriter::saveBmp(const QImage &image, const QString &path)
{
    if (image.isNull())
        return FileWriteResult::failure(path, QStringLiteral("there is no picture"));
    // Qt writes 32-bit pictures with 24 bits per pixel, but an indexed one with a palette.
    const bool trueColour = image.depth() == 32 || image.format() == QImage::Format_RGB888;
    // An 8-bit indexed or greyscale picture, for example, becomes RGB32 here, so no palette is
    // written.
    const QImage source = trueColour ? image : image.convertToFormat(QImage::Format_RGB32);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!source.save(&buffer, "BMP"))
        return FileWriteResult::failure(path, QStringLiteral("the BMP encoder failed"));
    return AtomicFile::write(path, bytes);
}
