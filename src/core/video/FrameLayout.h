#pragma once

#include <QSize>
#include <QtGlobal>

// How the driver lays out one captured frame, as it wrote back from VIDIOC_S_FMT.
struct FrameLayout
{
    quint32 pixelFormat = 0;
    QSize size;
    int bytesPerLine = 0; // the stride: rows may be padded beyond width × bytes per pixel
    quint32 imageBytes = 0;
};
