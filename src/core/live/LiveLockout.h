#pragma once

#include <QHash>
#include <QString>

#include <chrono>

// Refuses an address that has given a wrong key too often: ten failures within a minute
// keep it out for the next minute. Remembers a bounded number of addresses, so that a
// flood of them costs no more than that.
class LiveLockout
{
public:
    using Clock = std::chrono::steady_clock;
    static constexpr int MaxFailures = 10;
    static constexpr std::chrono::seconds Window{60};
    static constexpr int MaxAddresses = 4096;

    bool refused(const QString &address, Clock::time_point now);
    void failed(const QString &address, Clock::time_point now);

private:
    struct Record
    {
        Clock::time_point firstFailure;
        int failures = 0;
        Clock::time_point refusedUntil;
    };
    void forgetOld(Clock::time_point now);

    QHash<QString, Record> m_records;
};
