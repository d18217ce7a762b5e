/*
 * Keeps a summary of an archive as text: for each folder the oldest and newest file time, the
 * bytes and the file count. load() takes the saved index or, when that cannot be used, walks the
 * whole tree; add() and replace() change single entries, and save() writes them back. Totals and
 * extremes come from the entries in memory, so asking for them does not touch the disk.
 */
#include "ArchiveIndex.h"

#include "files/AtomicFile.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QHash>

#include <algorithm>

namespace {

// read() wants this exact first line. When the layout of the lines changes, this text must change
// too, so that load() rebuilds older files instead of misreading them.
const QByteArray Header = QByteArrayLiteral("vuestrel-archive-index 1");

// Files directly in the root are filed under ".", since parseLine() refuses an empty path.
QString relativeFolder(const QDir &root, const QString &filePath)
{
    const QString folder = root.relativeFilePath(QFileInfo(filePath).path());
    return folder.isEmpty() ? QStringLiteral(".") : folder;
}

// Leaves the "." off, so that scan() shows the pattern the same path as rebuild() does: "a.jpg",
// not "./a.jpg".
QString relativeFile(const QString &folder, const QString &name)
{
    return folder == QLatin1String(".") ? name : folder + u'/' + name;
}

// The field order must stay that of text(): path, oldest, newest, bytes, files.
std::optional<ArchiveIndex::Folder> parseLine(const QByteArray &line)
{
    const QList<QByteArray> fields = line.split('\t');
    if (fields.size() != 5)
        return std::nullopt;
    ArchiveIndex::Folder f;
    f.path = QString::fromUtf8(fields[0]);
    bool ok[4] = {};
    f.oldestMs = fields[1].toLongLong(&ok[0]);
    f.newestMs = fields[2].toLongLong(&ok[1]);
    f.bytes = fields[3].toLongLong(&ok[2]);
    f.files = fields[4].toLongLong(&ok[3]);
    if (f.path.isEmpty() || !std::all_of(std::begin(ok), std::end(ok), [](bool b) { return b; }))
        return std::nullopt;
    return f;
}

// A count of 0 marks times that are not set yet, so the first file sets both. Times 500 and then
// 300 give oldest 300 and newest 500; without the test, a starting 0 would remain the oldest. The
// count therefore goes up last.
void include(ArchiveIndex::Folder &f, qint64 timeMs, qint64 bytes)
{
    f.oldestMs = f.files ? std::min(f.oldestMs, timeMs) : timeMs;
    f.newestMs = f.files ? std::max(f.newestMs, timeMs) : timeMs;
    f.bytes += bytes;
    ++f.files;
}

} // namespace

ArchiveIndex ArchiveIndex::load(const QString &root, const ArchivePattern &pattern)
{
    if (std::optional<ArchiveIndex> index = read(root))
        return std::move(*index);
    return rebuild(root, pattern);
}

std::optional<ArchiveIndex> ArchiveIndex::read(const QString &root)
{
    QFile file(QDir(root).filePath(fileName()));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QList<QByteArray> lines = file.readAll().split('\n');
    if (lines.value(0) != Header)
        return std::nullopt;
    ArchiveIndex index;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        // text() ends each line with a newline, so the split leaves an empty last piece.
        if (lines[i].isEmpty())
            continue;
        const std::optional<Folder> folder = parseLine(lines[i]);
        // One bad line rejects the whole index: skipping it would leave totals that lack a folder,
        // while nullopt makes load() count afresh.
        if (!folder)
            return std::nullopt;
        index.m_folders << *folder;
    }
    return index;
}

// The one full walk, for an archive without an index (the first run, or after the index
// was deleted). Only files the pattern could have made count.
ArchiveIndex ArchiveIndex::rebuild(const QString &root, const ArchivePattern &pattern)
{
    const QDir dir(root);
    QHash<QString, Folder> folders;
    QDirIterator it(root, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        if (!pattern.matches(dir.relativeFilePath(info.filePath())))
            continue;
        const QString folder = relativeFolder(dir, info.filePath());
        Folder &f = folders[folder];
        f.path = folder;
        include(f, info.lastModified().toMSecsSinceEpoch(), info.size());
    }
    ArchiveIndex index;
    // The hash gives no fixed order, and none is needed, as lookups search the whole list.
    index.m_folders = folders.values();
    return index;
}

bool ArchiveIndex::save(const QString &root) const
{
    return AtomicFile::write(QDir(root).filePath(fileName()), text()).ok();
}

QByteArray ArchiveIndex::text() const
{
    QByteArray text = Header + '\n';
    for (const Folder &f : m_folders) {
        text += f.path.toUtf8() + '\t' + QByteArray::number(f.oldestMs) + '\t'
            + QByteArray::number(f.newestMs) + '\t' + QByteArray::number(f.bytes) + '\t'
            + QByteArray::number(f.files) + '\n';
    }
    return text;
}

// The folder must be written as in the entries, relative to the root and "." for the root itself,
// or the same folder gets a second entry.
void ArchiveIndex::add(const QString &folder, qint64 timeMs, qint64 bytes)
{
    auto it = std::find_if(
        m_folders.begin(), m_folders.end(), [&](const Folder &f) { return f.path == folder; });
    if (it == m_folders.end()) {
        m_folders << Folder{folder};
        it = m_folders.end() - 1;
    }
    include(*it, timeMs, bytes);
}

// An entry without files is dropped, since its times mean nothing and could win in oldest() or
// newest().
void ArchiveIndex::replace(const Folder &folder)
{
    m_folders.removeIf([&](const Folder &f) { return f.path == folder.path; });
    if (folder.files > 0)
        m_folders << folder;
}

// Points into m_folders, so the result must not be kept across add() or replace(); nullptr when
// the index is empty.
const ArchiveIndex::Folder *ArchiveIndex::oldest() const
{
    const auto it = std::min_element(m_folders.begin(), m_folders.end(),
        [](const Folder &a, const Folder &b) { return a.oldestMs < b.oldestMs; });
    return it == m_folders.end() ? nullptr : &*it;
}

qint64 ArchiveIndex::totalBytes() const
{
    qint64 sum = 0;
    for (const Folder &f : m_folders)
        sum += f.bytes;
    return sum;
}

qint64 ArchiveIndex::totalFiles() const
{
    qint64 sum = 0;
    for (const Folder &f : m_folders)
        sum += f.files;
    return sum;
}

std::optional<QDateTime> ArchiveIndex::oldestTime() const
{
    const Folder *f = oldest();
    return f ? std::optional(QDateTime::fromMSecsSinceEpoch(f->oldestMs)) : std::nullopt;
}

const ArchiveIndex::Folder *ArchiveIndex::newest() const
{
    const auto it = std::max_element(m_folders.begin(), m_folders.end(),
        [](const Folder &a, const Folder &b) { return a.newestMs < b.newestMs; });
    return it == m_folders.end() ? nullptr : &*it;
}

std::optional<QDateTime> ArchiveIndex::newestTime() const
{
    const Folder *f = newest();
    return f ? std::optional(QDateTime::fromMSecsSinceEpoch(f->newestMs)) : std::nullopt;
}

// Counts one folder afresh without its subfolders, which have entries of their own. When nothing
// matches, files is 0, and replace() then removes the entry.
ArchiveIndex::Folder ArchiveIndex::scan(
    const QString &root, const QString &folder, const ArchivePattern &pattern)
{
    Folder f{folder};
    const QDir dir(QDir(root).filePath(folder));
    for (const QFileInfo &info : dir.entryInfoList(QDir::Files | QDir::NoDotAndDotDot)) {
        if (pattern.matches(relativeFile(folder, info.fileName())))
            include(f, info.lastModified().toMSecsSinceEpoch(), info.size());
    }
    return f;
}
