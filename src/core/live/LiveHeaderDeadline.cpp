/*
 * Runs one watcher thread that shuts each socket whose entry in m_waiting is past its due time.
 * The server's calls add and remove entries under m_mutex, which the watcher gives up only while
 * it sleeps.
 */
#include "LiveHeaderDeadline.h"

#include <sys/socket.h>

namespace {

constexpr char TooLate[] = "HTTP/1.1 408 Request Timeout\r\n"
                           "Connection: close\r\n"
                           "Cache-Control: no-store\r\n"
                           "X-Content-Type-Options: nosniff\r\n"
                           "Content-Type: text/plain; charset=utf-8\r\n"
                           "Content-Length: 22\r\n"
                           "\r\n"
                           "Request took too long\n";

} // namespace

LiveHeaderDeadline::LiveHeaderDeadline(std::chrono::milliseconds limit, bool answerInPlain)
    : m_limit(limit)
    , m_answerInPlain(answerInPlain)
    , m_watcher([this](std::stop_token stop) { watch(stop); })
{ }

LiveHeaderDeadline::~LiveHeaderDeadline()
{
    // m_watcher is the last member, so it is destroyed, and joined, before the mutex and map it
    // uses.
    m_watcher.request_stop();
    m_changed.notify_all();
}

void LiveHeaderDeadline::waiting(const void *connection, int socket)
{
    std::lock_guard lock(m_mutex);
    // No wake-up needed: a new deadline is never earlier than the one being waited for.
    m_waiting[connection] = {socket, Clock::now() + m_limit};
}

void LiveHeaderDeadline::arrived(const void *connection)
{
    std::lock_guard lock(m_mutex);
    m_waiting.erase(connection);
}

void LiveHeaderDeadline::closed(const void *connection)
{
    std::lock_guard lock(m_mutex);
    m_waiting.erase(connection);
}

void LiveHeaderDeadline::watch(std::stop_token stop)
{
    std::unique_lock lock(m_mutex);
    while (!stop.stop_requested()) {
        endLate(Clock::now());
        // Sleeps one limit at most, so an entry added meanwhile is not overslept: with a limit of
        // 10 s, a sleep begun at 0 ends by 10, and an entry added at 3 is due at 13.
        auto next = Clock::now() + m_limit;
        for (const auto &[connection, waiting] : m_waiting)
            next = std::min(next, waiting.due);
        m_changed.wait_until(lock, stop, next, [] { return false; });
    }
}

// Under the lock: the server's close waits for it, so the socket is still this connection's.
void LiveHeaderDeadline::endLate(Clock::time_point now)
{
    for (auto it = m_waiting.begin(); it != m_waiting.end();) {
        if (it->second.due > now) {
            ++it;
            continue;
        }
        // MSG_DONTWAIT keeps a full socket buffer from stalling the watcher under the lock.
        if (m_answerInPlain)
            ::send(it->second.socket, TooLate, sizeof(TooLate) - 1, MSG_DONTWAIT | MSG_NOSIGNAL);
        ::shutdown(it->second.socket, SHUT_RDWR);
        it = m_waiting.erase(it);
    }
}
