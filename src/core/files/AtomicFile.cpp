#include "AtomicFile.h"

#include "BackgroundSync.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <variant>

namespace AtomicFile {

namespace {

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Beside the file, so that the rename stays on one file system; a random name, so that two
// programs writing the same picture never share a temporary file. The name is the file's
// own followed by a dot and eight lower-case hex digits, and nothing else of ours looks so:
// the leftovers of a killed writer are found by that pattern alone (staleTemporaries()).
std::pair<QString, int> createTemporary(const QString &path)
{
    for (int attempt = 0; attempt < 16; ++attempt) {
        const QString name = QStringLiteral("%1.%2").arg(path).arg(
            QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
        const int fd = ::open(QFile::encodeName(name).constData(),
            O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666); // the umask applies, as for any file
        if (fd >= 0 || errno != EEXIST)
            return {name, fd};
    }
    return {QString(), -1};
}

bool writeAll(int fd, QByteArrayView bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t written = ::write(fd, bytes.data() + done, size_t(bytes.size() - done));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        done += written;
    }
    return true;
}

// A file being replaced keeps its permissions, as QSaveFile keeps them: a web server that
// could read the old picture can read the new one.
bool keepPermissions(int fd, const QString &path)
{
    struct stat old = {};
    if (::stat(QFile::encodeName(path).constData(), &old) != 0)
        return errno == ENOENT;
    return ::fchmod(fd, old.st_mode & 07777) == 0;
}

FileWriteResult failAndRemove(const QString &path, const QString &temporary, int fd)
{
    const QString reason = systemError(errno);
    ::close(fd);
    ::unlink(QFile::encodeName(temporary).constData());
    return FileWriteResult::failure(path, reason);
}

// A name with a NUL would reach the system cut short at it, and the bytes would land in
// another file than the one named.
std::optional<FileWriteResult> refusedName(const QString &path)
{
    if (!path.contains(QChar(u'\0')))
        return std::nullopt;
    return FileWriteResult::failure(
        path, QStringLiteral("a file name cannot hold a NUL character"));
}

// Written whole into a temporary file whose descriptor is returned still open, or the reason
// with nothing left behind.
std::variant<int, FileWriteResult> writeTemporary(
    const QString &path, QByteArrayView bytes, bool flush)
{
    const auto [temporary, fd] = createTemporary(path);
    if (fd < 0)
        return FileWriteResult::failure(path, systemError(errno));
    if (!writeAll(fd, bytes) || !keepPermissions(fd, path) || (flush && ::fsync(fd) != 0)
        || ::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(path).constData()))
        return failAndRemove(path, temporary, fd);
    return fd;
}

} // namespace

FileWriteResult write(const QString &path, QByteArrayView bytes, BackgroundSync &sync)
{
    if (const auto refused = refusedName(path))
        return *refused;
    const auto written = writeTemporary(path, bytes, false);
    if (const auto *failed = std::get_if<FileWriteResult>(&written))
        return *failed;
    sync.flushLater(QFileInfo(path).absoluteFilePath(), std::get<int>(written));
    return FileWriteResult::success();
}

// Flushed before the rename, so that after a power cut the disk holds the old or the new
// file whole.
FileWriteResult write(const QString &path, QByteArrayView bytes)
{
    if (const auto refused = refusedName(path))
        return *refused;
    const auto written = writeTemporary(path, bytes, true);
    if (const auto *failed = std::get_if<FileWriteResult>(&written))
        return *failed;
    ::close(std::get<int>(written));
    return FileWriteResult::success();
}

FileWriteResult writeIfChanged(const QString &path, QByteArrayView bytes)
{
    if (const auto refused = refusedName(path))
        return *refused;
    QFile current(path);
    if (current.size() == bytes.size() && current.open(QIODevice::ReadOnly)
        && current.readAll() == bytes)
        return FileWriteResult::success();
    return write(path, bytes);
}

QStringList removeStaleTemporaries(const QString &path, std::chrono::seconds minimumAge)
{
    const QFileInfo target(path);
    const QString prefix = target.fileName() + u'.';
    static const QRegularExpression ours(QStringLiteral("^[0-9a-f]{8}$"));
    const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-minimumAge.count());
    const QDir folder = target.absoluteDir();
    QStringList removed;
    for (const QString &name : folder.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (!name.startsWith(prefix) || !ours.match(name.mid(prefix.size())).hasMatch())
            continue;
        const QFileInfo candidate(folder.filePath(name));
        if (candidate.isSymLink() || candidate.lastModified().toUTC() > before)
            continue; // never one of ours, or still being written
        if (QFile::remove(candidate.absoluteFilePath()))
            removed << candidate.absoluteFilePath();
    }
    return removed;
}

} // namespace AtomicFile
