/*
 * Narrows the archive to folders by the index's time spans, tests each file there by modification
 * time and pattern, and sorts them all before thinning, so that the step counts across folders.
 */
#include "TimeLapseSelection.h"

#include "ArchiveIndex.h"
#include "ArchivePattern.h"

#include <QDir>

#include <algorithm>

namespace TimeLapseSelection {

namespace {

struct Picture
{
    qint64 timeMs;
    QString path;
    QString relativePath; // inside the archive
};

void collect(const QDir &dir, const QString &folder, const ArchivePattern &pattern, qint64 from,
    qint64 to, QList<Picture> &out)
{
    for (const QFileInfo &info : dir.entryInfoList(QDir::Files | QDir::NoDotAndDotDot)) {
        // A folder of "." is the root itself, so its files get no prefix: "a.jpg", not "./a.jpg".
        const QString rel
            = folder == QLatin1String(".") ? info.fileName() : folder + u'/' + info.fileName();
        const qint64 t = info.lastModified().toMSecsSinceEpoch();
        if (t >= from && t < to && pattern.matches(rel))
            out << Picture{t, info.filePath(), rel};
    }
}

} // namespace

QStringList pictures(const QString &root, const QString &pattern, const QDateTime &from,
    const QDateTime &to, int every)
{
    const ArchivePattern shape(pattern);
    const qint64 start = from.toMSecsSinceEpoch();
    const qint64 end = to.toMSecsSinceEpoch();
    QList<Picture> found;
    const ArchiveIndex index = ArchiveIndex::load(root, shape);
    for (const ArchiveIndex::Folder &f : index.folders()) {
        // Overlap is enough: a folder spanning 10 to 20 is listed for a request from 15 to 30, and
        // collect() drops its files before 15.
        if (f.newestMs >= start && f.oldestMs < end)
            collect(QDir(QDir(root).filePath(f.path)), f.path, shape, start, end, found);
    }
    // At the same time, in the order they were taken.
    std::sort(found.begin(), found.end(), [&](const Picture &a, const Picture &b) {
        return a.timeMs != b.timeMs ? a.timeMs < b.timeMs
                                    : shape.namedBefore(a.relativePath, b.relativePath);
    });
    QStringList out;
    // A step below 1 counts as 1, since 0 would loop forever; 7 pictures at step 3 give indexes 0,
    // 3 and 6.
    for (qsizetype i = 0; i < found.size(); i += std::max(1, every))
        out << found.at(i).path;
    return out;
}

} // namespace TimeLapseSelection
