#pragma once

#include <QColor>
#include <QDateTime>
#include <QImage>
#include <QRect>
#include <QSize>
#include <QtGlobal>

// Draws the test picture: colour bars that move with each frame, and a band at the bottom
// with the frame number and the time, so that a still or repeated frame shows at a glance.
class TestPatternPainter
{
public:
    // The picture controls, in the ranges the test device offers (128 = unchanged).
    struct Look
    {
        int brightness = 128;
        int contrast = 128;
        int saturation = 128;
        int hue = 0; // degrees
        bool mirrored = false;
        bool grey = false; // grey steps instead of colours
    };

    // What happens in front of the camera, for testing what reacts to the picture's content.
    struct Scene
    {
        bool still = false; // bars stand still, sensor noise, no counter
        double lift = 0; // 0..1: how far every pixel is lifted towards white
        QRect object; // a grey square, when not empty
    };

    static QImage paint(QSize size, quint64 frame, const QDateTime &time, const Look &look);
    static QImage paint(
        QSize size, quint64 frame, const QDateTime &time, const Look &look, const Scene &scene);
    static QColor adjusted(QColor colour, const Look &look);
    static QColor objectColour() { return QColor(128, 128, 128); }

private:
    static void paintBars(QImage &image, quint64 frame, const Look &look);
    static void liftAndNoise(QImage &image, double lift, quint64 frame, bool noise);
    static void paintCaption(QImage &image, quint64 frame, const QDateTime &time);
};
