#pragma once

#include <QObject>

// One cycle without a window: composition, the two files, the status lines, the failures.
class CaptureRunTest : public QObject
{
    Q_OBJECT
private slots:
    void cycleWritesPictureAndPage();
    void captionsOnlyWhenEnabled_data();
    void captionsOnlyWhenEnabled();
    void failedStepStopsTheCycle_data();
    void failedStepStopsTheCycle();
    void resolvesAgainstWorkingFolder_data();
    void resolvesAgainstWorkingFolder();
};
