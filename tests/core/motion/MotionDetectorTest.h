/*
 * Declares the Qt Test slots for motion detection; a slot ending in _data fills a table, and the
 * slot of the same name without that ending runs once for each row.
 */
#pragma once

#include <QObject>

// The detector on generated sequences, and on the test pattern's scenes.
class MotionDetectorTest : public QObject
{
    Q_OBJECT
private slots:
    void lightAndNoiseNeverTrigger_data();
    void lightAndNoiseNeverTrigger();
    void movingObjectTriggersWithinThreeFrames_data();
    void movingObjectTriggersWithinThreeFrames();
    void thresholdIsReached_data();
    void thresholdIsReached();
    void maskedRegionNeverTriggers();
    void motionEndsAfterQuietFrames();
    void minimumGapHolds();
    void newFrameSizeIsNoMotion();
    void testPatternScenes_data();
    void testPatternScenes();
};
