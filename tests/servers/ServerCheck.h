#pragma once

#include "publish/TransferLimits.h"
#include "publish/UploadOutcome.h"

#include <QStringList>

// One server set-up, checked as a user would meet it: uploads that arrive byte for byte and
// replace the published picture while a visitor keeps reloading it, the picture readable by
// the web server (another user), nothing left behind; or, for a set-up that must refuse, a
// failure that carries the server's own words.
class ServerCheck
{
public:
    struct Options
    {
        QString url; // as typed in the Server box
        QString user;
        QString password;
        QString servedFolder; // where the picture lands, on this machine's disk
        int uploads = 100;
        bool atomic = false; // a visitor may never find the picture missing
        QString readableBy; // a local user who must be able to read the picture
        QStringList expectedError; // texts the failure must carry; empty: must succeed
        QStringList expectedNotes; // texts the status lines must carry
        QStringList unexpectedNotes;
        TransferLimits limits;
    };

    explicit ServerCheck(Options options);
    bool run(); // prints a line per check; true when all passed

private:
    bool expectFailure();
    bool uploadRepeatedly();
    bool checkNotes();
    bool check(bool passed, const QString &what);
    UploadOutcome uploadOnce(const QString &localFile);
    QString publishedPath() const;

    Options m_options;
    QStringList m_notes;
    bool m_allPassed = true;
};
