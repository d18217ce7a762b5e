#pragma once

#include "ArchiveOptions.h"

#include "files/FileWriteResult.h"

#include <QByteArrayView>
#include <QDateTime>
#include <QString>

#include <functional>

class ArchivePattern;

// Keeps a copy of each published picture in the dated archive and holds the archive within
// its limits. On the published picture's filesystem the copy is a hard link, which costs
// neither time nor space (the published file is replaced by a new one each cycle, so the
// link keeps the old picture); elsewhere it is copied under a temporary name and renamed,
// so an archived file is never partial. Never replaces a file already in the archive.
class PictureArchive
{
public:
    struct Result
    {
        QString path; // the archived picture, absolute
        bool copied = false; // false: hard link
        qint64 prunedFiles = 0;
        QString error; // why the picture was not archived (or the limits not kept)

        bool ok() const { return error.isEmpty(); }
    };

    // The file operations, replaceable in tests to play a full disk or another filesystem.
    struct Disk
    {
        // 0 or the errno of link(2).
        std::function<int(const QString &from, const QString &to)> link;
        // Writes a new file whole.
        std::function<FileWriteResult(const QString &path, QByteArrayView bytes)> write;
    };

    PictureArchive();

    Result keep(const QString &source, const ArchiveOptions &options, const QDateTime &moment);
    const Disk &disk() const { return m_disk; }
    void setDisk(Disk disk) { m_disk = std::move(disk); }

    static constexpr int maxSameSecond = 1000;

private:
    void tidy(const QString &root, const ArchivePattern &pattern, const ArchiveOptions &options,
        const QDateTime &moment, Result &out) const;
    QString place(const QString &source, const QString &target, Result &out) const;
    QString copyIn(const QString &source, const QString &target, Result &out) const;
    QString moveInto(const QString &temporary, const QString &target, Result &out) const;

    Disk m_disk;
};
