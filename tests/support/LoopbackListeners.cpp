/*
 * Finds sockets open beyond loopback by joining three views of /proc. The process table gives the
 * descendants of the given pids, their fd folders give the socket inodes they hold, and the
 * kernel's socket tables give the address bound to each inode. outside() runs these steps in that
 * order and reports the rows whose inode is held and whose address is not loopback.
 */
#include "LoopbackListeners.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QHostAddress>
#include <QtEndian>

namespace LoopbackListeners {

namespace {

QByteArray readProc(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

qint64 parentOf(qint64 pid)
{
    // The name in parentheses may hold blanks; the fields after it do not.
    const QByteArray stat = readProc(QStringLiteral("/proc/%1/stat").arg(pid));
    // For "812 (my prog) S 1 ..." the text after ") " splits into "S", "1", so field 1 is the
    // parent. A process that has vanished reads as empty and gives 0.
    const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
    return fields.size() > 1 ? fields.at(1).toLongLong() : 0;
}

// The processes and everything below them, however deep (daemons that fork stay found).
QList<qint64> withDescendants(const QList<qint64> &roots)
{
    QList<qint64> all = roots;
    QHash<qint64, qint64> parents;
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool number = false;
        const qint64 pid = entry.toLongLong(&number);
        if (number)
            parents.insert(pid, parentOf(pid));
    }
    // The list grows while it is walked, so children added here get their own children looked up
    // later. The contains() check keeps a pid from entering twice, and the cap bounds the walk.
    for (qsizetype i = 0; i < all.size() && i < 10000; ++i) {
        for (auto it = parents.cbegin(); it != parents.cend(); ++it) {
            if (it.value() == all.at(i) && !all.contains(it.key()))
                all << it.key();
        }
    }
    return all;
}

// Socket inode to the process that holds it.
QHash<QByteArray, qint64> socketsOf(const QList<qint64> &pids)
{
    QHash<QByteArray, qint64> sockets;
    for (const qint64 pid : pids) {
        const QDir fds(QStringLiteral("/proc/%1/fd").arg(pid));
        // These links point to no real file, and QDir lists such broken links only with the System
        // filter.
        for (const QFileInfo &fd : fds.entryInfoList(QDir::System | QDir::NoDotAndDotDot)) {
            const QString target = fd.symLinkTarget().section(u'/', -1);
            // "socket:[4711]" becomes "4711". An inode shared by several processes keeps the last
            // pid inserted.
            if (target.startsWith(QLatin1String("socket:[")))
                sockets.insert(target.mid(8).chopped(1).toLatin1(), pid);
        }
    }
    return sockets;
}

// /proc/net/tcp and tcp6 write an address as 32-bit words, each in the machine's byte order.
QHostAddress address(const QByteArray &hex)
{
    QByteArray bytes;
    for (qsizetype word = 0; word < hex.size(); word += 8) {
        // On a little-endian machine "0100007F" is stored as the bytes 7F 00 00 01, which read in
        // network order give 127.0.0.1. An IPv6 address is four such words, 16 bytes.
        const quint32 value = hex.mid(word, 8).toUInt(nullptr, 16);
        bytes.append(reinterpret_cast<const char *>(&value), 4);
    }
    if (bytes.size() == 4)
        return QHostAddress(qFromBigEndian<quint32>(bytes.constData()));
    return QHostAddress(reinterpret_cast<const quint8 *>(bytes.constData()));
}

bool isLoopback(const QHostAddress &a)
{
    bool mapped = false;
    const quint32 v4 = a.toIPv4Address(&mapped);
    return a.isLoopback() || (mapped && (v4 >> 24) == 127);
}

QString processName(qint64 pid)
{
    return QString::fromLocal8Bit(readProc(QStringLiteral("/proc/%1/comm").arg(pid))).trimmed();
}

} // namespace

QStringList outside(const QList<qint64> &pids)
{
    const QHash<QByteArray, qint64> sockets = socketsOf(withDescendants(pids));
    QStringList wide;
    // A TCP socket counts when it listens; a UDP one as soon as it is bound (it receives).
    const QList<std::pair<QString, bool>> tables{{QStringLiteral("/proc/net/tcp"), true},
        {QStringLiteral("/proc/net/tcp6"), true}, {QStringLiteral("/proc/net/udp"), false},
        {QStringLiteral("/proc/net/udp6"), false}};
    for (const auto &[table, tcp] : tables) {
        const QList<QByteArray> rows = readProc(table).split('\n');
        for (const QByteArray &row : rows.mid(1)) {
            const QList<QByteArray> f = row.simplified().split(' ');
            // Field 1 is the local address and port, 3 the state (0A is listening) and 9 the
            // inode. The size check also drops the empty row after the last newline.
            if (f.size() < 10 || (tcp && f.at(3) != "0A") || !sockets.contains(f.at(9)))
                continue; // not listening, or not theirs
            const QList<QByteArray> local = f.at(1).split(':');
            const QHostAddress at = address(local.at(0));
            if (isLoopback(at))
                continue;
            const qint64 pid = sockets.value(f.at(9));
            wide << QStringLiteral("%1 (pid %2) on %3:%4%5")
                        .arg(processName(pid))
                        .arg(pid)
                        .arg(at.toString())
                        .arg(local.at(1).toUInt(nullptr, 16))
                        .arg(tcp ? QString() : QStringLiteral(" (UDP)"));
        }
    }
    return wide;
}

} // namespace LoopbackListeners
