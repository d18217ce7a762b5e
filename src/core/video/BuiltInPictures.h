#pragma once

#include <QImage>

// The two 160 x 120 stand-in pictures compiled into the program: one for a missing video
// device, one for a frame size with no capture yet.
class BuiltInPictures
{
public:
    static QImage imgNoVideoSource();
    static QImage imgNoImageCaptured();
};
