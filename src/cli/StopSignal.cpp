/*
 * Carries a signal from the handler to the event loop through a socket pair: handle() sets the
 * flag and writes a byte, which wakes drain() to emit stopRequested. The sockets are file-wide
 * because a handler receives no object, so only one instance may exist at a time.
 */
#include "StopSignal.h"

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int s_sockets[2] = {-1, -1}; // [0] written by the handler, [1] read by the event loop
std::atomic_bool s_requested = false;
static_assert(std::atomic_bool::is_always_lock_free, "set from a signal handler");

} // namespace

StopSignal::StopSignal(QObject *parent)
    : QObject(parent)
{
    // Non-blocking, so the handler cannot hang on a full buffer and drain()'s read loop ends once
    // the socket is empty.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, s_sockets) != 0)
        return;
    m_notifier = std::make_unique<QSocketNotifier>(s_sockets[1], QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &StopSignal::drain);
    struct sigaction action = {};
    action.sa_handler = &StopSignal::handle;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGINT, &action, nullptr);
    ::sigaction(SIGTERM, &action, nullptr);
}

StopSignal::~StopSignal()
{
    if (!m_notifier)
        return;
    // The handlers go first, so that no signal writes into a closed descriptor.
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
    m_notifier.reset();
    ::close(s_sockets[0]);
    ::close(s_sockets[1]);
    s_sockets[0] = s_sockets[1] = -1;
}

const std::atomic_bool &StopSignal::flag()
{
    return s_requested;
}

void StopSignal::handle(int)
{
    s_requested = true;
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(s_sockets[0], &byte, 1);
}

void StopSignal::drain()
{
    char bytes[16];
    while (::read(s_sockets[1], bytes, sizeof bytes) > 0) { }
    emit stopRequested();
}
