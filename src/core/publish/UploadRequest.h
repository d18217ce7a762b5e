#pragma once

#include <QString>

// The values the window hands to the FTP component for one upload, read from its boxes.
struct UploadRequest
{
    QString hostName{};
    QString userName{};
    QString userPassword{};
    QString remoteDirectory{};
    QString localFile{};
    QString remoteFile{};
    // Object storage only: how long a CDN or browser may keep the picture (0: no
    // Cache-Control), and whether anybody may read it without signing.
    int cacheSeconds = 0;
    bool publicRead = false;
};
