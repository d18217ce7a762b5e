// The floor for any Qt program that does what one headless capture does: read the settings
// file, paint the test picture, draw two caption bands with text and a frame with QPainter,
// encode with TurboJPEG (4:2:0, quality 95) and write the file. Nothing else: no camera
// layer, no page, no checks. bench/oneshot times it beside vuestrel-capture.
// Usage: bench_floor OUTPUT.jpg   (QT_QPA_PLATFORM defaults to offscreen)
#include "video/TestPatternPainter.h"

#include <QDateTime>
#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QSettings>

#include <turbojpeg.h>

#include <cstdio>

namespace {

void drawCaptions(QImage &image, const QString &title)
{
    const int band = image.height() / 8;
    QPainter painter(&image);
    painter.fillRect(0, 0, image.width(), band, Qt::yellow);
    painter.fillRect(0, image.height() - band, image.width(), band, Qt::yellow);
    painter.setPen(QPen(Qt::red, 2));
    painter.drawRect(image.rect().adjusted(1, 1, -1, -1));
    QFont font(QStringLiteral("Arial"));
    font.setPointSize(10);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(QRect(0, 0, image.width(), band), Qt::AlignCenter, title);
    painter.drawText(QRect(0, image.height() - band, image.width(), band), Qt::AlignCenter,
        QDateTime::currentDateTime().toString(Qt::TextDate));
}

bool writeJpeg(const QImage &image, const char *path)
{
    tjhandle tj = tjInitCompress();
    unsigned char *jpeg = nullptr;
    unsigned long size = 0;
    const bool ok = tj
        && tjCompress2(tj, image.constBits(), image.width(), int(image.bytesPerLine()),
               image.height(), TJPF_BGRX, &jpeg, &size, TJSAMP_420, 95, 0)
            == 0;
    QFile file(QString::fromLocal8Bit(path));
    const bool written = ok && file.open(QIODevice::WriteOnly)
        && file.write(reinterpret_cast<const char *>(jpeg), qint64(size)) == qint64(size);
    tjFree(jpeg);
    tjDestroy(tj);
    return written;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fputs("usage: bench_floor OUTPUT.jpg\n", stderr);
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QSettings settings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Vuestrel-Divo"),
        QStringLiteral("Vuestrel-Divo"));
    settings.beginGroup(QStringLiteral("Settings"));
    const QSize size(settings.value(QStringLiteral("iWidth"), 160).toInt(),
        settings.value(QStringLiteral("iHeight"), 120).toInt());
    QImage image = TestPatternPainter::paint(size, 1, QDateTime::currentDateTime(), {});
    drawCaptions(image, settings.value(QStringLiteral("Title"), "Vuestrel-Divo").toString());
    return writeJpeg(image, argv[1]) ? 0 : 1;
}
