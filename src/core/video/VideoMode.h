#pragma once

#include <QSize>
#include <QString>
#include <QtGlobal>

// One combination the device offers: pixel format × frame size × frame interval.
struct VideoMode
{
    quint32 pixelFormat = 0; // V4L2 four-character code
    QString formatName; // the driver's description, e.g. "Motion-JPEG"
    QSize size;
    quint32 intervalNumerator = 0; // seconds per frame as a fraction; 0/0 when unknown
    quint32 intervalDenominator = 0;

    double framesPerSecond() const
    {
        return intervalNumerator ? double(intervalDenominator) / intervalNumerator : 0.0;
    }
    bool operator==(const VideoMode &) const = default;
};
