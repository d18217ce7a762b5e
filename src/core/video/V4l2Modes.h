#pragma once

#include "V4l2Ioctl.h"
#include "VideoMode.h"

#include <QList>

// The device's pixel formats × frame sizes × frame intervals, as the driver enumerates them.
namespace V4l2Modes {

QList<VideoMode> enumerate(const V4l2Ioctl &io);

// A stepwise or continuous size range, offered as the usual sizes that fall inside it.
QList<QSize> sizesInRange(QSize minimum, QSize maximum, QSize step);

QString fourccText(quint32 pixelFormat);

} // namespace V4l2Modes
