/*
 * Gives the video tests a fixed start time, JPEG bytes of one colour and a colour comparison loose
 * enough for a lossy round trip.
 */
#pragma once

#include "FakeV4l2Driver.h"
#include "video/FrameDecoder.h"
#include "video/TestPatternDevice.h"
#include "video/TestPatternOptions.h"
#include "video/V4l2Device.h"
#include "video/VideoCapture.h"
#include "video/VideoDeviceFactory.h"
#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <memory>

// What the video tests share: the test clock, and pictures made and compared.
using Kind = VideoControl::Kind;

inline const QDateTime testEpoch = QDateTime(QDate(2024, 5, 17), QTime(12, 0, 0));

// Samples half-way across but a quarter of the way down: (160, 60) in a 320x240 image.
inline QRgb centre(const QImage &image)
{
    return image.pixel(image.width() / 2, image.height() / 4);
}

inline QByteArray jpeg(QSize size, QColor colour)
{
    QImage image(size, QImage::Format_RGB888);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 90);
    return bytes;
}

// Each channel may differ by up to 11, since JPEG does not keep colours exactly.
inline bool near(QRgb a, QColor b)
{
    return qAbs(qRed(a) - b.red()) < 12 && qAbs(qGreen(a) - b.green()) < 12
        && qAbs(qBlue(a) - b.blue()) < 12;
}
