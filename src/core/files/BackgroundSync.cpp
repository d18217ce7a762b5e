#include "BackgroundSync.h"

#include <unistd.h>

#include <algorithm>
#include <utility>

BackgroundSync::~BackgroundSync()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
        for (const auto &[path, pending] : m_pending)
            ::close(pending.fd);
        m_pending.clear();
        for (const int fd : m_replaced)
            ::close(fd);
        m_replaced.clear();
    }
    m_wake.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

void BackgroundSync::flushLater(const QString &path, int fd)
{
    std::lock_guard lock(m_mutex);
    // A thread already waiting for a flush wakes no later than this one is due, so only an
    // idle thread or a full batch of replaced files is worth waking it for: a wake-up costs
    // a resident cycle of a small picture as much as its encode.
    bool wake = m_pending.empty();
    if (auto older = m_pending.find(path); older != m_pending.end()) {
        m_replaced.push_back(older->second.fd); // replaced on the disk: nothing of it to keep
        wake = wake || m_replaced.size() >= replacedBatch;
    }
    m_pending[path] = {fd, Clock::now() + m_delay};
    if (!m_thread.joinable())
        m_thread = std::thread(&BackgroundSync::run, this);
    if (wake)
        m_wake.notify_all();
}

bool BackgroundSync::takeDue(int &fd)
{
    for (auto it = m_pending.begin(); it != m_pending.end(); ++it) {
        if (it->second.due <= Clock::now()) {
            fd = it->second.fd;
            m_pending.erase(it);
            return true;
        }
    }
    return false;
}

// A failed flush is not reported, as QSaveFile does not report one: the file was written
// and renamed, and readers see it whole either way.
void BackgroundSync::run()
{
    std::unique_lock lock(m_mutex);
    while (!m_stopping) {
        if (!m_replaced.empty()) {
            const std::vector<int> replaced = std::exchange(m_replaced, {});
            lock.unlock();
            for (const int fd : replaced)
                ::close(fd);
            lock.lock();
            continue;
        }
        int fd = -1;
        if (takeDue(fd)) {
            lock.unlock();
            ::fdatasync(fd);
            ::close(fd);
            lock.lock();
            continue;
        }
        if (m_pending.empty()) {
            m_wake.wait(lock);
            continue;
        }
        Clock::time_point first = m_pending.begin()->second.due;
        for (const auto &[path, pending] : m_pending)
            first = std::min(first, pending.due);
        m_wake.wait_until(lock, first);
    }
}
