#pragma once

#include <QString>
#include <QtGlobal>

// What the device says about itself when it is opened.
struct VideoDeviceInfo
{
    QString driver;
    QString card;
    QString busInfo;
    quint32 deviceCaps = 0; // V4L2_CAP_* of the node that was opened
};
