/*
 * Declares tests for date texts, the startup sequence, the choice of folders and core dumps; the
 * two _data slots supply rows to the slots they are named after.
 */
#pragma once

#include <QObject>

class ProgramTest : public QObject
{
    Q_OBJECT
private slots:
    void generalDate_data();
    void generalDate();
    void startupRunsStepsInOrder();
    void startupRepeatsOnceAfterAFailure();
    void startupSkipsAStepThatFailsAgain();
    void workingFolderIsTheProgramFolderWhenWritable();
    void workingFolderFallsBackToUserData();
    void defaultSoundsAreCopiedOnce();
    void installedCopyWritesOnlyToUserData();
    void coreDumpsForbiddenUnlessAllowed_data();
    void coreDumpsForbiddenUnlessAllowed();
};
