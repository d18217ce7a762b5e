/*
 * Turns one-second ticks into warnings and captures, counting in variables that the caller owns
 * and must keep alive.
 */
#include "Countdown.h"

#include <utility>

namespace {
constexpr qint32 warningSeconds = 5;
} // namespace

Countdown::Countdown(qint32 &length, qint32 &left)
    : m_length(length)
    , m_left(left)
{ }

void Countdown::set(qint32 seconds)
{
    m_length = seconds;
    m_left = seconds;
}

void Countdown::start()
{
    m_running = true;
}

void Countdown::stop()
{
    m_running = false;
    m_paused = false;
}

bool Countdown::resume()
{
    // The pause ends whatever the answer; after a stop() meanwhile the answer is false.
    return std::exchange(m_paused, false) && m_running;
}

Countdown::Tick Countdown::tick(bool cycleRunning)
{
    if (cycleRunning)
        return {.dropped = true};
    --m_left;
    // Going from 6 to 5 warns, from 1 to 0 captures. m_left is not refilled here, so captures go
    // on every tick until set().
    return {.warn = m_left == warningSeconds, .capture = m_left <= 0};
}
