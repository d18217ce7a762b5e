#pragma once

#include <QString>

#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

// Flushes files that were just renamed into place to the disk on a thread of its own, so a
// capture cycle does not wait for the disk. Only the newest file of each name is worth the
// wait: an older one that a newer write replaced meanwhile is closed unflushed. Whatever is
// still queued is flushed when the object goes, so a program that ends leaves its last
// pictures on the disk.
class BackgroundSync
{
public:
    BackgroundSync() = default;
    ~BackgroundSync();
    BackgroundSync(const BackgroundSync &) = delete;
    BackgroundSync &operator=(const BackgroundSync &) = delete;

    // Takes over the open descriptor of the file now at `path`.
    void flushLater(const QString &path, int fd);
    // Waits until everything handed over so far is on the disk.
    void flushNow();

private:
    void run();

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::map<QString, int> m_pending; // guarded by m_mutex
    bool m_busy = false; // a flush is running; guarded by m_mutex
    bool m_stopping = false;
    std::thread m_thread; // started by the first file
};
