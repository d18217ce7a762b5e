/*
 * Grants captures during movement; refused calls leave the gap's start unchanged.
 */
#include "MotionTrigger.h"

bool MotionTrigger::due(bool moving, qint64 nowMs)
{
    if (!moving || (m_lastMs && nowMs - *m_lastMs < m_gapMs))
        return false;
    m_lastMs = nowMs;
    return true;
}
