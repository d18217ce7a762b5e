/*
 * Declares private slots that Qt Test finds through the meta-object and runs in the order of
 * declaration. A slot ending in _data is no test itself: it fills the table of rows for the slot
 * of the same name without the ending, which then runs once per row. Rename the two together, or
 * the test loses its rows.
 */
#pragma once

#include <QObject>

// The vuestrel-capture executable, run as a user would run it, against a settings file
// written by the test.
class CaptureCommandTest : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls this before each test function, and again before each row of one with data.
    void init();
    void defaultsWithoutDevice();
    void sameAsComposedInProcess_data();
    void sameAsComposedInProcess();
    void captionGroupReachesThePicture();
    void deviceFrameSize_data();
    void deviceFrameSize();
    void upload_data();
    void upload();
    void serverAdviceIsPrinted();
    void unwritableFolderFails();
    void controlCharactersStayOnOneLine();
    void clearRegistryTitleCapturesNothing();
    void countRepeats();
    void terminateEndsCleanly();
    void terminateAbortsUpload_data();
    void terminateAbortsUpload();
    void unreadableSettingsRefused_data();
    void unreadableSettingsRefused();
    void lostCameraPublishesNoVideoPicture();
    void serveUntilStopped();
    void networkCamera_data();
    void networkCamera();
    void terminateDuringCameraOpen();
    void oneCopyPerProfile();
    void journalLinesAreNotStamped_data();
    void journalLinesAreNotStamped();
    void quietUnderCron();
    void placeholderServerIsNotTried();
    void cameraGapAndReturn();
    void archiveForTheRun();
    void archiveFailureIsReported();
    void onMotionCapturesWhileTheObjectCrosses();
    void onMotionIgnoresLight();
    void onMotionCapturesAreArchived();
    void onMotionUsesTheStoredMask_data();
    void onMotionUsesTheStoredMask();
    void commandLine_data();
    void commandLine();
};
