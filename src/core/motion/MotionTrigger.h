#pragma once

#include <QtGlobal>

#include <optional>

// When motion asks for a capture: at once when it starts, then at most one per minimum gap
// while it lasts. The gap holds between any two motion captures, also across two separate
// movements, so that a cat pacing in and out of the picture cannot flood the web site.
class MotionTrigger
{
public:
    explicit MotionTrigger(qint64 minimumGapMs)
        : m_gapMs(minimumGapMs)
    { }

    void setMinimumGap(qint64 ms) { m_gapMs = ms; }
    // True when a capture is due now; it then counts as taken.
    bool due(bool moving, qint64 nowMs);

private:
    qint64 m_gapMs;
    std::optional<qint64> m_lastMs;
};
