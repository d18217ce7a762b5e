#pragma once

#include <QObject>

// Replacing the updater by a downloaded "Update" and starting it.
class OnlineUpdateTest : public QObject
{
    Q_OBJECT
private slots:
    void handOver_data();
    void handOver();
    void startFailureIsReported();
    void startsTheRealUpdaterWithoutShell();
    void missingUpdaterCannotStart();
    void unwritableProgramFolderIsExplained();
    void packagedCopyIsLeftToThePackageManager();
};
