#pragma once

#include "VideoFixtures.h"

#include <QObject>

class FrameDecoderTest : public QObject
{
    Q_OBJECT
private slots:
    void decodesRawFormatsWithTheirStride();
    void refusesShortAndBrokenFrames_data();
    void refusesShortAndBrokenFrames();
    void decodesMjpeg();
};
