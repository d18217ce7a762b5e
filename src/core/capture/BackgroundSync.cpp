#include "BackgroundSync.h"

#include <unistd.h>

BackgroundSync::~BackgroundSync()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

void BackgroundSync::flushLater(const QString &path, int fd)
{
    std::lock_guard lock(m_mutex);
    if (auto older = m_pending.find(path); older != m_pending.end())
        ::close(older->second); // replaced on the disk already: nothing of it to keep
    m_pending[path] = fd;
    if (!m_thread.joinable())
        m_thread = std::thread(&BackgroundSync::run, this);
    m_wake.notify_all();
}

void BackgroundSync::flushNow()
{
    std::unique_lock lock(m_mutex);
    m_idle.wait(lock, [this] { return m_pending.empty() && !m_busy; });
}

// A failed flush is not reported, as QSaveFile does not report one: the file was written
// and renamed, and readers see it whole either way.
void BackgroundSync::run()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_stopping || !m_pending.empty(); });
        if (m_pending.empty()) // and stopping
            return;
        const int fd = m_pending.begin()->second;
        m_pending.erase(m_pending.begin());
        m_busy = true;
        lock.unlock();
        ::fdatasync(fd);
        ::close(fd);
        lock.lock();
        m_busy = false;
        m_idle.notify_all();
    }
}
