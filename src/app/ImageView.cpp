/*
 * Holds one picture and serves painting, saving and the clipboard from it. Setting or loading a
 * picture replaces the held one and schedules a repaint, while the save calls hand it to the image
 * writer and pass the writer's result straight back.
 */
#include "ImageView.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImageReader>
#include <QPainter>

ImageView::ImageView(QWidget *parent)
    : QWidget(parent)
{
    // Qt no longer clears the background, so paintEvent has to fill the whole widget itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void ImageView::setPicture(const QImage &picture)
{
    m_picture = picture;
    update();
}

FileWriteResult ImageView::SaveJpeg(const QString &file, int quality)
{
    return m_writer.saveJpeg(m_picture, file, quality);
}

FileWriteResult ImageView::SaveBmp(const QString &file)
{
    return ImageFileWriter::saveBmp(m_picture, file);
}

FileWriteResult ImageView::SaveGif(const QString &file)
{
    return ImageFileWriter::saveGif(m_picture, file);
}

FileWriteResult ImageView::LoadFromFile(const QString &file)
{
    QImageReader reader(file);
    const QImage image = reader.read();
    // A failed read returns before the held picture is touched, so the view keeps showing the old
    // one.
    if (image.isNull())
        return {QStringLiteral("Cannot read %1: %2").arg(file, reader.errorString())};
    m_picture = image;
    update();
    return FileWriteResult::success();
}

void ImageView::CopyToClipboard()
{
    QGuiApplication::clipboard()->setImage(m_picture);
}

void ImageView::RefreshView()
{
    update();
}

void ImageView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Window));
    painter.drawImage(QPoint(0, 0), m_picture);
}
