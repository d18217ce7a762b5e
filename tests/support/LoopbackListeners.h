#pragma once

#include <QList>
#include <QStringList>

// The servers the tests start must be reachable from this machine only. Lists the TCP
// sockets that the given processes, or any process they started, listen on, and the UDP
// sockets they have bound, at an address other than loopback (127.0.0.0/8, ::1), one line each:
// "ceph-osd (pid 4711) on 0.0.0.0:6810". Reads /proc, so it sees what the kernel does, whatever the
// server's configuration claims.
namespace LoopbackListeners {

QStringList outside(const QList<qint64> &pids);

} // namespace LoopbackListeners
