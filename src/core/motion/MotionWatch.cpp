/*
 * Passes each frame through the detector, then its fresh reading to the trigger, after resetting
 * the detector if the frame size changed.
 */
#include "MotionWatch.h"

MotionWatch::MotionWatch(const MotionSettings &settings)
    : m_settings(settings)
    , m_detector(tuningFor(settings), settings.mask)
    , m_trigger(settings.minimumGapSeconds * qint64(1000))
{ }

// The learned background and the time of the last capture survive new settings.
void MotionWatch::apply(const MotionSettings &settings)
{
    m_settings = settings;
    m_detector.setTuning(tuningFor(settings));
    m_detector.setMask(settings.mask);
    m_trigger.setMinimumGap(settings.minimumGapSeconds * qint64(1000));
}

MotionWatch::Step MotionWatch::frame(const QImage &picture, qint64 ms)
{
    if (picture.size() != m_frameSize) {
        m_frameSize = picture.size();
        m_detector.reset();
    }
    Step step;
    step.reading = m_detector.feed(picture, ms);
    step.captureDue = m_trigger.due(step.reading.moving, ms);
    // Compared before m_moving is overwritten. A reset during movement also counts as calming,
    // since the next reading is not moving.
    step.calmed = m_moving && !step.reading.moving;
    m_moving = step.reading.moving;
    return step;
}

MotionDetector::Tuning MotionWatch::tuningFor(const MotionSettings &settings)
{
    MotionDetector::Tuning tuning;
    tuning.thresholdShare = settings.thresholdShare();
    tuning.noiseFactor = settings.noiseFactor();
    return tuning;
}
