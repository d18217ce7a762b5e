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
    return paint(size, frame, time, look, Scene());
}

QImage TestPatternPainter::paint(
    QSize size, quint64 frame, const QDateTime &time, const Look &look, const Scene &scene)
{
    // The format a camera frame has once decoded, so the picture travels the same way (and
    // the one paintBars writes).
    QImage image(size, QImage::Format_RGB32);
    paintBars(image, scene.still ? 0 : frame, look);
    if (look.mirrored)
        image.mirror(true, false);
    if (!scene.object.isEmpty())
        QPainter(&image).fillRect(scene.object, objectColour());
    if (scene.lift > 0 || scene.still)
        liftAndNoise(image, scene.lift, frame, scene.still);
    if (!scene.still)
        paintCaption(image, frame, time);
    return image;
}

// One pass over the colour bytes: the lift through a table, then noise of up to 3 levels
// from a generator seeded by the frame number, so that a frame painted again is the same
// frame. Pixels of four bytes keep their fourth (alpha or padding) as it is.
void TestPatternPainter::liftAndNoise(QImage &image, double lift, quint64 frame, bool noise)
{
    std::array<uchar, 256> lifted;
    for (int v = 0; v < 256; ++v)
        lifted[size_t(v)] = uchar(qRound(v + lift * (255 - v)));
    quint32 state = quint32(frame * 2654435761u) | 1u;
    const int pixelBytes = image.depth() / 8;
    for (int y = 0; y < image.height(); ++y) {
        uchar *row = image.scanLine(y);
        for (int x = 0; x < image.width(); ++x) {
            for (uchar *byte = row + x * pixelBytes, *end = byte + 3; byte < end; ++byte) {
                int value = lifted[*byte];
                if (noise) {
                    state ^= state << 13;
                    state ^= state >> 17;
                    state ^= state << 5;
                    value += int(state % 7) - 3;
                }
                *byte = uchar(clampByte(value));
            }
        }
    }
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
