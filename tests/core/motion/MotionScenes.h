#pragma once

#include <QImage>
#include <QPainter>
#include <QRandomGenerator>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

// Generated camera pictures for the detector: a textured scene of mid-tones, sensor noise,
// changes of light over the whole picture, and square objects of a given share of it.
namespace scenes {

inline constexpr QSize size{160, 120}; // 2 x 2 pixels a cell: noisy cells
inline constexpr int fps = 30;
inline constexpr qint64 frameMs = 1000 / fps;

// Blocks of random grey-brown tones between 40 and 180, the same for every call.
inline QImage backdrop()
{
    QImage image(size, QImage::Format_RGB888);
    QRandomGenerator random(7);
    QPainter painter(&image);
    for (int y = 0; y < size.height(); y += 8) {
        for (int x = 0; x < size.width(); x += 10) {
            const int v = 40 + int(random.bounded(140));
            painter.fillRect(x, y, 10, 8, QColor(v, std::min(255, v + 10), std::max(0, v - 15)));
        }
    }
    return image;
}

// What the camera makes of the scene: every channel times `gain`, lifted `lift` of the way
// to white, plus sensor noise (standard deviation about 3 levels), rounded and clipped. The
// noise comes from a bank of fields, one per frame in turn, so that generating it costs
// nothing next to the detector.
class Camera
{
public:
    explicit Camera(double noise = 3.0)
    {
        QRandomGenerator random(11);
        const qsizetype bytes = qsizetype(size.width()) * size.height() * 3;
        for (auto &field : m_noise) {
            field.resize(size_t(bytes));
            // A sum of three uniform draws is close enough to a bell curve.
            for (auto &n : field)
                n = qint8(std::lround((random.generateDouble() + random.generateDouble()
                                          + random.generateDouble() - 1.5)
                    * 2 * noise));
        }
    }

    QImage shoot(QImage scene, double gain = 1, double lift = 0)
    {
        std::array<int, 256> curve;
        for (int v = 0; v < 256; ++v)
            curve[size_t(v)] = int(std::lround(v * gain + lift * (255 - v * gain)));
        const std::vector<qint8> &noise = m_noise[m_frame++ % m_noise.size()];
        for (int y = 0; y < scene.height(); ++y) {
            uchar *row = scene.scanLine(y);
            const qint8 *n = noise.data() + qsizetype(y) * scene.width() * 3;
            for (int i = 0; i < scene.width() * 3; ++i)
                row[i] = uchar(std::clamp(curve[row[i]] + n[i], 0, 255));
        }
        return scene;
    }

private:
    std::array<std::vector<qint8>, 16> m_noise;
    size_t m_frame = 0;
};

// A square of `share` of the picture, its left edge at x, centred vertically.
inline QRect square(double share, int x)
{
    const int side = int(std::lround(std::sqrt(share * size.width() * size.height())));
    return QRect(x, (size.height() - side) / 2, side, side);
}

inline QImage withObject(QImage scene, const QRect &object, QColor colour)
{
    QPainter(&scene).fillRect(object, colour);
    return scene;
}

} // namespace scenes
