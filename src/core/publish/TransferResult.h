#pragma once

#include <QString>
#include <QStringList>

// The outcome of one FTP client operation. On failure the message is a technical reason a
// user can act on (which server, what libcurl said, the server's reply code), meant for the
// detailed text of an error box. It never contains the password.
struct TransferResult
{
    QString error; // empty on success
    int curlCode = 0; // CURLcode, 0 when the failure did not come from libcurl
    long replyCode = 0; // the server's last reply code, 0 when there was none
    QString serverText; // the server's own refusal ("530 Login incorrect."), when it gave one
    // Worth a status line even when the operation succeeded: something the user may want to
    // change on the server, or how the login went.
    QStringList notes;

    bool ok() const { return error.isEmpty(); }
    static TransferResult success() { return {}; }
    static TransferResult failure(const QString &reason, int curlCode = 0, long replyCode = 0)
    {
        return {reason, curlCode, replyCode, {}, {}};
    }
};
