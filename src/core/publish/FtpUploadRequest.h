#pragma once

#include <QString>

// The values the window hands to the FTP component for one upload, read from its boxes.
struct FtpUploadRequest
{
    QString hostName;
    QString userName;
    QString userPassword;
    QString remoteDirectory;
    QString localFile;
    QString remoteFile;
};
