#pragma once

#include <QImage>
#include <QtGlobal>

// The newest picture of a stream. The sequence grows by one or more with each new picture,
// so a reader can tell a new frame from one it has seen; 0 means no frame yet.
struct VideoFrame
{
    QImage image;
    quint64 sequence = 0;
};
