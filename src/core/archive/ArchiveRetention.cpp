/*
 * Deletes pictures folder by folder, starting each round with the folder the index says holds the
 * oldest one. That folder is listed afresh, trimmed from its oldest picture on, and put back into
 * the index as found, so stale figures correct themselves on the way. The rounds end when the
 * limits hold, a removal fails or a round changes nothing. The index is changed in memory only;
 * saving it is left to the caller.
 */
#include "ArchiveRetention.h"

#include <QDir>
#include <QFile>

#include <algorithm>

namespace {

struct Picture
{
    QString name;
    qint64 timeMs;
    qint64 bytes;
};

// Without a "./" in front, the form the pattern's shape and the keep path are compared in.
QString pathOf(const QString &folder, const QString &name)
{
    return folder == QLatin1String(".") ? name : folder + u'/' + name;
}

// Oldest first; at the same time the name decides ("-1" after the plain name).
QList<Picture> picturesOf(const QDir &dir, const QString &folder, const ArchivePattern &pattern)
{
    QList<Picture> pictures;
    for (const QFileInfo &info : dir.entryInfoList(QDir::Files | QDir::NoDotAndDotDot)) {
        if (pattern.matches(pathOf(folder, info.fileName())))
            pictures << Picture{
                info.fileName(), info.lastModified().toMSecsSinceEpoch(), info.size()};
    }
    std::sort(pictures.begin(), pictures.end(), [&](const Picture &a, const Picture &b) {
        return a.timeMs != b.timeMs
            ? a.timeMs < b.timeMs
            : pattern.namedBefore(pathOf(folder, a.name), pathOf(folder, b.name));
    });
    return pictures;
}

} // namespace

// The pattern is held by reference and must outlive this object. The canonical root is empty when
// the folder does not exist, and insideRoot() then turns everything down.
ArchiveRetention::ArchiveRetention(const QString &root, const ArchivePattern &pattern)
    : m_root(root)
    , m_canonicalRoot(QFileInfo(root).canonicalFilePath())
    , m_pattern(pattern)
{ }

qint64 ArchiveRetention::cutoffMs(int keepDays, const QDateTime &now)
{
    // Today counts as a kept day: 30 days on 31 March go back 29, to 2 March at midnight.
    return QDateTime(now.date().addDays(1 - keepDays), QTime(0, 0)).toMSecsSinceEpoch();
}

ArchiveRetention::Outcome ArchiveRetention::prune(
    ArchiveIndex &index, const Limits &limits, const QDateTime &now, const QString &keep) const
{
    Outcome out;
    const qint64 cutoff = limits.keepDays > 0 ? cutoffMs(limits.keepDays, now) : 0;
    while (overLimits(index, limits, cutoff)) {
        // A copy, since pruneFolder() changes the index this pointer leads into.
        const ArchiveIndex::Folder oldest = *index.oldest();
        if (!pruneFolder(index, oldest, limits, cutoff, keep, out))
            break;
    }
    return out;
}

bool ArchiveRetention::overLimits(
    const ArchiveIndex &index, const Limits &limits, qint64 cutoff) const
{
    const ArchiveIndex::Folder *oldest = index.oldest();
    if (!oldest)
        return false;
    // The oldest picture answers for all: when it is young enough, so are the others.
    return oldest->oldestMs < cutoff
        || (limits.keepBytes > 0 && index.totalBytes() > limits.keepBytes);
}

// Removes from one folder what the limits say must go, and puts what is left into the
// index as listed. False when nothing more can be done (no progress, or a failure).
bool ArchiveRetention::pruneFolder(ArchiveIndex &index, const ArchiveIndex::Folder &folder,
    const Limits &limits, qint64 cutoff, const QString &keep, Outcome &out) const
{
    const QDir dir(QDir(m_root).filePath(folder.path));
    if (!insideRoot(dir.path())) {
        index.replace({folder.path}); // forget it, never follow it
        return true;
    }
    const QList<Picture> pictures = picturesOf(dir, folder.path, m_pattern);
    // The folder's indexed size is taken out and the listed one used instead.
    const qint64 others = index.totalBytes() - folder.bytes;
    qint64 here = 0;
    for (const Picture &p : pictures)
        here += p.bytes;
    ArchiveIndex::Folder left{folder.path};
    bool removing = true;
    qint64 removed = 0;
    for (const Picture &p : pictures) {
        // Worked out anew after each removal: with 100 allowed, 60 elsewhere and 30, 20 and 10
        // here, removing the 30 leaves 90 and the rest stays.
        const bool overSize = limits.keepBytes > 0 && others + here > limits.keepBytes;
        removing = removing && (p.timeMs < cutoff || overSize);
        // The picture just archived stays, but the ones after it may still have to go.
        const bool goes = removing && pathOf(folder.path, p.name) != keep;
        if (goes && !QFile::remove(dir.filePath(p.name))) {
            out.error
                = QStringLiteral("Cannot remove %1 from the archive").arg(dir.filePath(p.name));
            removing = false;
        } else if (goes) {
            here -= p.bytes;
            ++removed;
            continue;
        }
        // The list is sorted by time, so the first picture left is the oldest and the last one the
        // newest.
        left.oldestMs = left.files ? left.oldestMs : p.timeMs;
        left.newestMs = p.timeMs;
        left.bytes += p.bytes;
        ++left.files;
    }
    out.removedFiles += removed;
    // Corrected figures count as progress, as another folder may now be the oldest. With neither a
    // removal nor a correction, prune() would pick this folder again without end.
    const bool corrected = left.files != folder.files || left.bytes != folder.bytes
        || left.oldestMs != folder.oldestMs;
    index.replace(left);
    if (left.files == 0)
        removeEmptyFolders(folder.path);
    return out.error.isEmpty() && (removed > 0 || corrected);
}

bool ArchiveRetention::insideRoot(const QString &path) const
{
    // Links are resolved first, and the added '/' keeps "/a/pics2" from passing as part of
    // "/a/pics".
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return !m_canonicalRoot.isEmpty()
        && (canonical == m_canonicalRoot || canonical.startsWith(m_canonicalRoot + u'/'));
}

void ArchiveRetention::removeEmptyFolders(const QString &folder) const
{
    QString rel = folder;
    const QDir root(m_root);
    // rmdir refuses a folder that still holds something, which ends the climb from "2025/07/04" to
    // "2025/07" and "2025"; the root itself stays.
    while (!rel.isEmpty() && rel != QLatin1String(".") && root.rmdir(rel))
        rel = QFileInfo(rel).path();
}
