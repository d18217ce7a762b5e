#pragma once

#include <QString>

// How the captures are kept: where, under which names, and for how long. Also the choices
// of the last time-lapse, which are kept with them.
struct ArchiveOptions
{
    bool enabled = false;
    QString folder; // absolute
    QString pattern; // strftime fields, relative to the folder
    int keepDays = 30;
    int keepMegabytes = 2048;
    int timeLapseFps = 24;
    int timeLapseEvery = 1; // every Nth picture
    QString timeLapseFormat; // "mp4" or "webm"
    bool timeLapsePublish = false; // to the bucket, when the server is object storage

    static QString defaultFolder();
    static QString defaultPattern() { return QStringLiteral("%Y/%m/%d/%H%M%S.jpg"); }
    static ArchiveOptions defaults();
};
