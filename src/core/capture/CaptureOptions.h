#pragma once

#include "CaptionOptions.h"
#include "archive/ArchiveOptions.h"

#include <QString>

// Everything one capture cycle reads, taken at the moment the cycle starts: the window
// reads it from its controls, the headless command from the stored settings.
struct CaptureOptions
{
    CaptionOptions caption; // caption.title is the page's title as well
    bool captionEnabled = false;
    QString imageFile; // as typed: the page and the server name the picture so
    QString htmlFile;
    qint32 iWidth = 0; // the frame size
    qint32 iHeight = 0;
    bool enableFtp = false;
    QString server;
    QString folder;
    QString user;
    QString password;
    ArchiveOptions archive; // off unless asked for
};
