#include "AtomicFile.h"

#include "BackgroundSync.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSaveFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace AtomicFile {

namespace {

// Qt reports a short write on a full disk as success, and with buffering the shortfall
// would only surface, unnoticed, when the file is committed. Unbuffered and written in a
// loop, the write after a short one fails and carries the system's reason.
bool writeAll(QSaveFile &file, QByteArrayView bytes)
{
    qint64 done = 0;
    while (done < bytes.size()) {
        const qint64 written = file.write(bytes.data() + done, bytes.size() - done);
        if (written <= 0)
            return false;
        done += written;
    }
    return true;
}

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Beside the file, so that the rename stays on one file system; a random name, so that two
// programs writing the same picture never share a temporary file.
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

} // namespace

FileWriteResult write(const QString &path, QByteArrayView bytes, BackgroundSync &sync)
{
    const auto [temporary, fd] = createTemporary(path);
    if (fd < 0)
        return FileWriteResult::failure(path, systemError(errno));
    if (!writeAll(fd, bytes) || !keepPermissions(fd, path))
        return failAndRemove(path, temporary, fd);
    if (::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(path).constData()))
        return failAndRemove(path, temporary, fd);
    sync.flushLater(QFileInfo(path).absoluteFilePath(), fd);
    return FileWriteResult::success();
}

FileWriteResult write(const QString &path, QByteArrayView bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return FileWriteResult::failure(path, file.errorString());
    if (!writeAll(file, bytes)) {
        const QString reason = file.errorString();
        file.cancelWriting();
        return FileWriteResult::failure(path, reason);
    }
    if (!file.commit())
        return FileWriteResult::failure(path, file.errorString());
    return FileWriteResult::success();
}

FileWriteResult writeIfChanged(const QString &path, QByteArrayView bytes)
{
    QFile current(path);
    if (current.size() == bytes.size() && current.open(QIODevice::ReadOnly)
        && current.readAll() == bytes)
        return FileWriteResult::success();
    return write(path, bytes);
}

} // namespace AtomicFile
