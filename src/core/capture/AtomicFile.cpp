#include "AtomicFile.h"

#include <QFile>
#include <QSaveFile>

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

} // namespace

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
