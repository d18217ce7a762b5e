#pragma once

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace fixture {

// A file of the given size whose modification time is the given moment, as a picture
// archived then would have.
inline bool picture(const QString &path, qint64 bytes, const QDateTime &taken)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(QByteArray(bytes, 'j')) != bytes || !f.flush())
        return false;
    return f.setFileTime(taken, QFileDevice::FileModificationTime);
}

// Every file below a folder, relative and sorted, hidden ones included.
inline QStringList filesBelow(const QString &root)
{
    QStringList out;
    QDir dir(root);
    const auto filters = QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot;
    for (const QFileInfo &info : dir.entryInfoList(filters))
        out << info.fileName();
    for (const QFileInfo &sub : dir.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        for (const QString &name : filesBelow(sub.filePath()))
            out << sub.fileName() + u'/' + name;
    }
    out.sort();
    return out;
}

inline QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace fixture
