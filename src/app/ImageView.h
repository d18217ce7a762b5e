#pragma once

#include "capture/ImageFileWriter.h"
#include "files/FileWriteResult.h"

#include <QImage>
#include <QWidget>

// The image component: holds the last picture handed to it, shows it at its own size in
// the top-left corner, and saves and copies it.
class ImageView : public QWidget
{
    Q_OBJECT
public:
    explicit ImageView(QWidget *parent = nullptr);

    const QImage &picture() const { return m_picture; }

    void setPicture(const QImage &picture);
    FileWriteResult SaveJpeg(const QString &file, int quality);
    FileWriteResult SaveBmp(const QString &file);
    FileWriteResult SaveGif(const QString &file);
    // The file's picture becomes the held picture; an error names the file when it cannot.
    FileWriteResult LoadFromFile(const QString &file);
    void CopyToClipboard();
    void RefreshView();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QImage m_picture;
    ImageFileWriter m_writer;
};
