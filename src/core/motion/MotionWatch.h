#pragma once

#include "MotionDetector.h"
#include "MotionSettings.h"
#include "MotionTrigger.h"

#include <QImage>

// The motion trigger as the window and the headless command both run it: every preview
// frame goes in with the time it came, and out comes whether to capture now.
class MotionWatch
{
public:
    struct Step
    {
        MotionDetector::Reading reading;
        bool captureDue = false;
        bool calmed = false; // the movement of reading.started has ended with this frame
    };

    explicit MotionWatch(const MotionSettings &settings);

    // New settings take effect with the next frame; the scene learnt so far is kept.
    void apply(const MotionSettings &settings);
    const MotionSettings &settings() const { return m_settings; }

    // A frame of another size than the last one starts the scene afresh: the camera's new
    // frame size shows the scene at another scale, which is no movement.
    Step frame(const QImage &picture, qint64 ms);

    static MotionDetector::Tuning tuningFor(const MotionSettings &settings);
    static QString detectedLine() { return QStringLiteral("Motion detected"); }

private:
    MotionSettings m_settings;
    MotionDetector m_detector;
    MotionTrigger m_trigger;
    QSize m_frameSize;
    bool m_moving = false;
};
