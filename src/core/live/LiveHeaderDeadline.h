#pragma once

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

// Gives every request a time within which its request line and headers must be in. The
// server's idle time-out never fires for a client that sends a byte a second, and such a
// client would otherwise hold its connection for as long as it likes. A late one is
// answered 408 where the connection is plain HTTP (under TLS only the server may write, so
// it is closed without one) and closed; the server then sees the socket shut and lets go.
class LiveHeaderDeadline
{
public:
    using Clock = std::chrono::steady_clock;

    LiveHeaderDeadline(std::chrono::milliseconds limit, bool answerInPlain);
    ~LiveHeaderDeadline();
    LiveHeaderDeadline(const LiveHeaderDeadline &) = delete;
    LiveHeaderDeadline &operator=(const LiveHeaderDeadline &) = delete;

    // A connection that has opened, or been answered and may send another request.
    void waiting(const void *connection, int socket);
    void arrived(const void *connection); // its request's headers are in
    // Called before the server closes the socket, so that it is never touched once reused.
    void closed(const void *connection);

private:
    struct Waiting
    {
        int socket;
        Clock::time_point due;
    };
    void watch(std::stop_token stop);
    void endLate(Clock::time_point now);

    const std::chrono::milliseconds m_limit;
    const bool m_answerInPlain;
    std::mutex m_mutex;
    std::condition_variable_any m_changed;
    std::map<const void *, Waiting> m_waiting;
    std::jthread m_watcher; // last: started once everything it uses is in place
};
