#pragma once

#include <QObject>

// The updater information files: their bytes, and what happens when they cannot be written.
class UpdaterFilesTest : public QObject
{
    Q_OBJECT
private slots:
    void exactBytes_data();
    void exactBytes();
    void installedCopyWritesBesideTheUser();
    void rewrittenAtEveryCall();
    void failures_data();
    void failures();
};
