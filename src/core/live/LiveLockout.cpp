/*
 * Keeps, for each address, when its run of failures began, their number and the end of its
 * refusal; failed() writes these and refused() only reads them. There is no lock, so calls must
 * not overlap.
 */
#include "LiveLockout.h"

bool LiveLockout::refused(const QString &address, Clock::time_point now)
{
    const auto found = m_records.constFind(address);
    return found != m_records.constEnd() && now < found->refusedUntil;
}

void LiveLockout::failed(const QString &address, Clock::time_point now)
{
    if (m_records.size() >= MaxAddresses && !m_records.contains(address))
        forgetOld(now);
    if (m_records.size() >= MaxAddresses && !m_records.contains(address))
        return; // a flood of addresses: the per-address limits of the server still hold
    Record &record = m_records[address];
    if (record.failures == 0 || now - record.firstFailure >= Window) {
        record.firstFailure = now;
        record.failures = 0;
    }
    if (++record.failures >= MaxFailures) {
        // With the first failure at 0 s and the tenth at 20 s, the address is refused until 80 s.
        record.refusedUntil = now + Window;
        record.failures = 0;
    }
}

void LiveLockout::forgetOld(Clock::time_point now)
{
    for (auto it = m_records.begin(); it != m_records.end();) {
        const bool stale = now >= it->refusedUntil && now - it->firstFailure >= Window;
        it = stale ? m_records.erase(it) : std::next(it);
    }
}
