#pragma once

#include <QObject>

// One capture cycle: composition, the two files, the status lines, the failures, the camera.
class CaptureCycleTest : public QObject
{
    Q_OBJECT
private slots:
    void cycleWritesPictureAndPage();
    void captionsOnlyWhenEnabled_data();
    void captionsOnlyWhenEnabled();
    void defaultsDrawAsBefore();
    void patternStampsTheMoment_data();
    void patternStampsTheMoment();
    void failedStepStopsTheCycle_data();
    void failedStepStopsTheCycle();
    void resolvesAgainstWorkingFolder_data();
    void resolvesAgainstWorkingFolder();
    void uploadRequest();
    void failedGrabPublishesNoVideoPicture();
    void archivesEachPublishedPicture();
    void archiveFailureLeavesTheRest();
};
