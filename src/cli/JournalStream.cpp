/*
 * Tells whether a descriptor is the stream named in the environment, by comparing the device and
 * inode numbers from fstat with the two in the text.
 */
#include "JournalStream.h"

#include <QList>
#include <QtGlobal>

#include <sys/stat.h>

namespace JournalStream {

bool matches(const QByteArray &value, int fd)
{
    const QList<QByteArray> parts = value.split(':');
    if (parts.size() != 2)
        return false;
    bool deviceOk = false;
    bool inodeOk = false;
    const qulonglong device = parts[0].toULongLong(&deviceOk);
    const qulonglong inode = parts[1].toULongLong(&inodeOk);
    struct stat status = {};
    // Both numbers must parse in full, so a value such as "8:x" matches nothing.
    if (!deviceOk || !inodeOk || fstat(fd, &status) != 0)
        return false;
    return status.st_dev == device && status.st_ino == inode;
}

bool isJournal(int fd)
{
    const QByteArray value = qgetenv(EnvironmentVariable);
    return !value.isEmpty() && matches(value, fd);
}

} // namespace JournalStream
