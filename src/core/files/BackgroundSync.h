#pragma once

#include <QString>

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

// Flushes files that were just renamed into place to the disk on a thread of its own, a
// moment after they were written, so that a capture cycle never waits for the disk. Only
// the newest file of each name is worth it: an older one that a newer write replaced
// meanwhile is closed unflushed, also on that thread, since closing the last reference to a
// replaced file makes the file system free it, which can wait for the disk's journal. What
// is still waiting when the object goes is left to the kernel's own write-back, so a one-shot
// run does not end by waiting for the disk.
class BackgroundSync
{
public:
    explicit BackgroundSync(std::chrono::milliseconds delay = std::chrono::seconds(1))
        : m_delay(delay)
    { }
    ~BackgroundSync();
    BackgroundSync(const BackgroundSync &) = delete;
    BackgroundSync &operator=(const BackgroundSync &) = delete;

    // Takes over the open descriptor of the file now at `path`.
    void flushLater(const QString &path, int fd);

private:
    using Clock = std::chrono::steady_clock;
    static constexpr std::size_t replacedBatch = 16; // replaced files kept open at most
    struct Pending
    {
        int fd = -1;
        Clock::time_point due;
    };

    void run();
    bool takeDue(int &fd); // with m_mutex held

    const std::chrono::milliseconds m_delay;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::map<QString, Pending> m_pending; // guarded by m_mutex
    std::vector<int> m_replaced; // to close unflushed; guarded by m_mutex
    bool m_stopping = false; // guarded by m_mutex
    std::thread m_thread; // started by the first file
};
