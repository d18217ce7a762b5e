#include "TestPatternPainter.h"

#include <QFont>
#include <QPainter>

#include <algorithm>
#include <array>
#include <cstring>

namespace {

constexpr std::array<QRgb, 8> barColours{
    0xffffff, 0xffff00, 0x00ffff, 0x00ff00, 0xff00ff, 0xff0000, 0x0000ff, 0x000000};

int clampByte(int value)
{
    return std::clamp(value, 0, 255);
}

} // namespace

QImage TestPatternPainter::paint(QSize size, quint64 frame, const QDateTime &time, const Look &look)
{
    // The format a camera frame has once decoded, so the picture travels the same way (and
    // the one paintBars writes).
    QImage image(size, QImage::Format_RGB32);
    paintBars(image, frame, look);
    if (look.mirrored)
        image.mirror(true, false);
    paintCaption(image, frame, time);
    return image;
}

QColor TestPatternPainter::adjusted(QColor colour, const Look &look)
{
    if (colour.hsvHue() >= 0) { // grey has no hue to turn
        const int hue = ((colour.hsvHue() + look.hue) % 360 + 360) % 360;
        const int saturation = clampByte(colour.hsvSaturation() * look.saturation / 128);
        colour = QColor::fromHsv(hue, saturation, colour.value());
    }
    const auto channel = [&look](int c) {
        return clampByte((c - 128) * look.contrast / 128 + 128 + look.brightness - 128);
    };
    return QColor(channel(colour.red()), channel(colour.green()), channel(colour.blue()));
}

// One row, copied down the picture: the bars are the same on every line, and the preview
// paints a frame thirty times a second.
void TestPatternPainter::paintBars(QImage &image, quint64 frame, const Look &look)
{
    const int width = image.width();
    const int count = int(barColours.size());
    // Two pixels (or more on wide pictures) per frame: slow enough to follow, never still.
    const int shift = int((frame * quint64(std::max(2, width / 160))) % quint64(width));
    auto *row = reinterpret_cast<QRgb *>(image.scanLine(0));
    for (int i = 0; i < count; ++i) {
        const QColor base = look.grey ? QColor::fromHsv(0, 0, 255 - i * 255 / (count - 1))
                                      : QColor::fromRgb(barColours[size_t(i)]);
        const QRgb colour = adjusted(base, look).rgb();
        for (int x = i * width / count; x < (i + 1) * width / count; ++x)
            row[(x + shift) % width] = colour;
    }
    for (int y = 1; y < image.height(); ++y)
        std::memcpy(image.scanLine(y), row, size_t(width) * sizeof(QRgb));
}

void TestPatternPainter::paintCaption(QImage &image, quint64 frame, const QDateTime &time)
{
    const int band = std::max(10, image.height() / 8);
    QPainter painter(&image);
    painter.fillRect(0, image.height() - band, image.width(), band, Qt::black);
    QFont font;
    font.setPixelSize(std::max(7, band * 3 / 4));
    painter.setFont(font);
    painter.setPen(Qt::white);
    const QString text
        = QStringLiteral("%1  %2").arg(frame).arg(time.toString(QStringLiteral("HH:mm:ss")));
    painter.drawText(QRect(0, image.height() - band, image.width(), band), Qt::AlignCenter, text);
}
