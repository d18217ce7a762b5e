#pragma once

#include <QString>

// The outcome of one FTP client operation. On failure the message is a technical reason a
// user can act on (which server, what libcurl said, the server's reply code), meant for the
// detailed text of an error box. It never contains the password.
struct FtpResult
{
    QString error; // empty on success
    int curlCode = 0; // CURLcode, 0 when the failure did not come from libcurl
    long replyCode = 0; // the server's last reply code, 0 when there was none

    bool ok() const { return error.isEmpty(); }
    static FtpResult success() { return {}; }
    static FtpResult failure(const QString &reason, int curlCode = 0, long replyCode = 0)
    {
        return {reason, curlCode, replyCode};
    }
};
