#pragma once

#include <atomic>

// Stops a transfer that is under way: raised from any thread, or by a flag raised
// elsewhere (a signal handler) that it watches. Once raised it stays raised, so every later
// step fails too, until reset.
class AbortFlag
{
public:
    void raise() { m_raised = true; }
    void reset() { m_raised = false; }
    // The watched flag must outlive this one.
    void watch(const std::atomic_bool *flag) { m_watched = flag; }
    bool raised() const { return m_raised || (m_watched && *m_watched); }

private:
    std::atomic_bool m_raised = false;
    const std::atomic_bool *m_watched = nullptr;
};
