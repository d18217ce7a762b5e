#include "PictureArchive.h"

#include "ArchivePattern.h"
#include "ArchiveRetention.h"

#include "files/AtomicFile.h"
#include "files/PartFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

int hardLink(const QString &from, const QString &to)
{
    return ::link(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0
        ? 0
        : errno;
}

// Writes through a temporary file that is removed again when anything fails.
FileWriteResult writeNew(const QString &path, QByteArrayView bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered))
        return FileWriteResult::failure(path, file.errorString());
    qint64 done = 0;
    while (done < bytes.size()) {
        const qint64 n = file.write(bytes.data() + done, bytes.size() - done);
        if (n <= 0) {
            const QString reason = file.errorString();
            file.remove();
            return FileWriteResult::failure(path, reason);
        }
        done += n;
    }
    if (::fsync(file.handle()) != 0) {
        const QString reason = QString::fromLocal8Bit(std::strerror(errno));
        file.remove();
        return FileWriteResult::failure(path, reason);
    }
    return FileWriteResult::success();
}

bool insideFolder(const QString &folder, const QString &root)
{
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    const QString base = QFileInfo(root).canonicalFilePath();
    return !base.isEmpty() && (canonical == base || canonical.startsWith(base + u'/'));
}

QString nearestExisting(QString path)
{
    while (!QFileInfo::exists(path) && path != QFileInfo(path).path())
        path = QFileInfo(path).path();
    return path;
}

QString systemReason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

bool setModified(const QString &path, qint64 ms)
{
    const timespec times[2] = {{0, UTIME_OMIT}, {ms / 1000, (ms % 1000) * 1000000}};
    return ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) == 0;
}

} // namespace

PictureArchive::PictureArchive()
    : m_disk{hardLink, writeNew,
        [](const QString &path, QByteArrayView bytes) { return AtomicFile::write(path, bytes); }}
{ }

PictureArchive::Result PictureArchive::keep(
    const QString &source, const ArchiveOptions &options, const QDateTime &moment)
{
    auto refused = [](const QString &reason) {
        Result r;
        r.error = QStringLiteral("Image not archived: ") + reason;
        return r;
    };
    const QString root = QDir::cleanPath(options.folder);
    if (!QDir::isAbsolutePath(root) || root == QLatin1String("/"))
        return refused(QStringLiteral("the archive folder \"%1\" is not a full path to a "
                                      "folder below the root")
                           .arg(options.folder));
    const ArchivePattern pattern(options.pattern);
    const ArchivePattern::Expanded name = pattern.expand(moment);
    if (!name.error.isEmpty())
        return refused(name.error);
    const QString target = QDir(root).filePath(name.path);
    const QString folder = QFileInfo(target).path();
    // A folder of the archive that is a link to elsewhere is never followed, not even to
    // create folders there.
    if (!QDir().mkpath(root))
        return refused(QStringLiteral("cannot create the folder ") + root);
    if (!insideFolder(nearestExisting(folder), root))
        return refused(folder + QStringLiteral(" lies outside ") + root);
    // Read before the folder is made and the picture placed: both change the folder the
    // check looks at.
    ArchiveIndex index = currentIndex(root, pattern, folder);
    if (!QDir().mkpath(folder))
        return refused(QStringLiteral("cannot create the folder ") + folder);
    Result out;
    if (const QString error = place(source, target, out); !error.isEmpty())
        return refused(error);
    tidy(root, std::move(index), pattern, options, moment, out);
    return out;
}

// The stored index, unless it is behind the folder: pictures archived while it could not
// be written are missing from it, and pruning would start late. This archive keeps the
// index it could not write; for a run of another process, the folder receiving the
// picture or the newest one the index knows having changed after the index was written
// shows it. Two stats a picture; the one full walk only when the index is behind.
ArchiveIndex PictureArchive::currentIndex(
    const QString &root, const ArchivePattern &pattern, const QString &folder) const
{
    if (m_unsavedRoot == root)
        return m_unsavedIndex;
    std::optional<ArchiveIndex> stored = ArchiveIndex::read(root);
    if (!stored)
        return ArchiveIndex::rebuild(root, pattern);
    const QDateTime saved = QFileInfo(QDir(root).filePath(ArchiveIndex::fileName())).lastModified();
    const ArchiveIndex::Folder *newest = stored->newest();
    if (changedSince(folder, saved)
        || (newest && changedSince(QDir(root).filePath(newest->path), saved)))
        return ArchiveIndex::rebuild(root, pattern);
    return std::move(*stored);
}

bool PictureArchive::changedSince(const QString &folder, const QDateTime &saved)
{
    const QFileInfo info(folder);
    return info.isDir() && info.lastModified() > saved;
}

// Retention removes the pictures dated first. A clock set back (an NTP correction, a clock
// kept in local time at the end of summer time) would date a new picture before the ones
// archived just before it, and they would outlive it; so a picture is dated no earlier
// than the archive's newest, unless the clock went back further than any correction does.
qint64 PictureArchive::archiveTime(const ArchiveIndex &index, const QString &path)
{
    const qint64 modified = QFileInfo(path).lastModified().toMSecsSinceEpoch();
    const ArchiveIndex::Folder *newest = index.newest();
    if (!newest || modified > newest->newestMs || newest->newestMs - modified > maxStepBackMs)
        return modified;
    const qint64 after = newest->newestMs + 1;
    return setModified(path, after) ? after : modified;
}

// Counts the new picture and prunes what the limits no longer allow.
void PictureArchive::tidy(const QString &root, ArchiveIndex index, const ArchivePattern &pattern,
    const ArchiveOptions &options, const QDateTime &moment, Result &out)
{
    const QDir dir(root);
    const QFileInfo kept(out.path);
    const QString folder = dir.relativeFilePath(kept.path());
    index.add(
        folder.isEmpty() ? QStringLiteral(".") : folder, archiveTime(index, out.path), kept.size());
    const ArchiveRetention::Limits limits{
        options.keepDays, qint64(options.keepMegabytes) * 1024 * 1024};
    const ArchiveRetention::Outcome pruned
        = ArchiveRetention(root, pattern)
              .prune(index, limits, moment, dir.relativeFilePath(out.path));
    out.prunedFiles = pruned.removedFiles;
    const bool saved = m_disk.replace(dir.filePath(ArchiveIndex::fileName()), index.text()).ok();
    m_unsavedRoot = saved ? QString() : root;
    m_unsavedIndex = saved ? ArchiveIndex() : std::move(index);
    if (!saved)
        out.error = QStringLiteral("Cannot write the archive's index in ") + root;
    if (!pruned.error.isEmpty())
        out.error = pruned.error;
}

// The first free name of this second: a hard link where the filesystem allows one, else a
// copy. Returns why nothing could be placed.
QString PictureArchive::place(const QString &source, const QString &target, Result &out) const
{
    for (int n = 0; n < maxSameSecond; ++n) {
        const QString candidate = ArchivePattern::numbered(target, n);
        const int error = m_disk.link(source, candidate);
        if (error == 0) {
            out.path = candidate;
            return {};
        }
        if (error == EEXIST)
            continue;
        if (error == EXDEV || error == EPERM || error == EMLINK || error == EOPNOTSUPP)
            return copyIn(source, target, out);
        return QStringLiteral("%1: %2").arg(candidate, systemReason(error));
    }
    return QStringLiteral("more than %1 pictures in one second at %2")
        .arg(maxSameSecond)
        .arg(target);
}

QString PictureArchive::copyIn(const QString &source, const QString &target, Result &out) const
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return QStringLiteral("cannot read %1: %2").arg(source, in.errorString());
    const QByteArray bytes = in.readAll();
    const QDateTime taken = QFileInfo(in).lastModified();
    const QString temporary = PartFile::pathFor(target);
    QFile::remove(temporary); // left by a run of this process id that was cut off
    if (const FileWriteResult written = m_disk.write(temporary, bytes); !written.ok()) {
        QFile::remove(temporary); // a full disk may have taken part of it
        return written.error;
    }
    // The archive orders its pictures by time, which must be the capture's, not the copy's.
    QFile copy(temporary);
    if (copy.open(QIODevice::Append))
        copy.setFileTime(taken, QFileDevice::FileModificationTime);
    copy.close();
    out.copied = true;
    return moveInto(temporary, target, out);
}

QString PictureArchive::moveInto(const QString &temporary, const QString &target, Result &out) const
{
    for (int n = 0; n < maxSameSecond; ++n) {
        const QString candidate = ArchivePattern::numbered(target, n);
        const int error = PartFile::placeNew(temporary, candidate);
        if (error == 0) {
            out.path = candidate;
            return {};
        }
        if (error != EEXIST) {
            QFile::remove(temporary);
            return QStringLiteral("%1: %2").arg(candidate, systemReason(error));
        }
    }
    QFile::remove(temporary);
    return QStringLiteral("more than %1 pictures in one second at %2")
        .arg(maxSameSecond)
        .arg(target);
}
