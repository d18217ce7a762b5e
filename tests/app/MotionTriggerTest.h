#pragma once

#include <QObject>

// The motion trigger in the window, over the test pattern's scenes in real time: the
// dialog that turns it on, its meter and mask, and the captures it starts.
class MotionTriggerTest : public QObject
{
    Q_OBJECT
private slots:
    void objectSceneCapturesWhileItCrosses();
    void lightSceneCapturesNothing();
    void dialogMeterFollowsTheSceneAndTheMask();
    void cancelKeepsTheSettings();
    void maskEditorPaintsAndErasesWithoutGaps();
};
