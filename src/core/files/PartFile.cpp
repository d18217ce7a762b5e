/*
 * Names part files, moves finished ones into place and clears away those whose writer is gone.
 * pathFor() puts the process id into the name, matches() reads it back, and removeStale() asks the
 * system whether that process still lives. The format in pathFor() and the pattern in matches()
 * therefore have to change together, or leftovers would no longer be recognised.
 */
#include "PartFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <limits>
#include <unistd.h>

namespace PartFile {

namespace {

// kill(pid, 0) fails with ESRCH only when no such process exists; EPERM means one lives
// under another user, which must not lose its file either.
bool processGone(qint64 pid)
{
    // The range is checked before the cast because the pattern admits ten digits, and 9999999999
    // does not fit a 32-bit pid_t. Zero and negative ids would address process groups.
    return pid > 0 && pid <= std::numeric_limits<pid_t>::max() && ::kill(pid_t(pid), 0) != 0
        && errno == ESRCH;
}

} // namespace

QString pathFor(const QString &target)
{
    // The same process and target give the same name each time, so one process must not write a
    // target twice at once.
    const QFileInfo t(target);
    return t.dir().filePath(
        QStringLiteral(".%1.%2.part").arg(t.fileName()).arg(qint64(::getpid())));
}

bool replace(const QString &part, const QString &target)
{
    return ::rename(QFile::encodeName(part).constData(), QFile::encodeName(target).constData())
        == 0;
}

// rename(2) that never replaces: where the filesystem cannot promise that, a file already
// there is checked for first.
int placeNew(const QString &part, const QString &target)
{
    const QByteArray a = QFile::encodeName(part);
    const QByteArray b = QFile::encodeName(target);
    if (::renameat2(AT_FDCWD, a.constData(), AT_FDCWD, b.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    // These two mean that the flag or the call is not supported; any other error, EEXIST included,
    // is the final answer.
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
    if (QFileInfo::exists(target))
        return EEXIST;
    return ::rename(a.constData(), b.constData()) == 0 ? 0 : errno;
}

bool matches(const QString &fileName, const QStringList &suffixes, qint64 *pid)
{
    // The first group is greedy: ".a.12.34.part" gives the name "a.12" and the process id 34.
    static const QRegularExpression shape(QStringLiteral("^\\.(.+)\\.([1-9][0-9]{0,9})\\.part$"));
    const QRegularExpressionMatch m = shape.match(fileName);
    if (!m.hasMatch())
        return false;
    const QString name = m.captured(1);
    // The name must be longer than the suffix, so a bare ".mp4" does not count, and an empty
    // suffix list matches nothing.
    const bool ours = std::any_of(suffixes.begin(), suffixes.end(),
        [&](const QString &s) { return name.size() > s.size() && name.endsWith(s); });
    if (ours && pid)
        *pid = m.captured(2).toLongLong();
    return ours;
}

int removeStale(const QString &folder, const QStringList &suffixes)
{
    const QDir dir(folder);
    const auto filters = QDir::Files | QDir::Hidden | QDir::NoSymLinks | QDir::NoDotAndDotDot;
    int removed = 0;
    for (const QFileInfo &info : dir.entryInfoList({QStringLiteral(".*.part")}, filters)) {
        // matches() has to run before processGone(), as it fills in pid.
        qint64 pid = 0;
        if (matches(info.fileName(), suffixes, &pid) && info.ownerId() == ::geteuid()
            && processGone(pid) && QFile::remove(info.filePath()))
            ++removed;
    }
    return removed;
}

} // namespace PartFile
