#pragma once

#include "ArchiveIndex.h"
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
// Pictures are dated in the order they were archived, so that retention removes the ones
// taken first even after the clock was set back.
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
        // Replaces a file whole (the index).
        std::function<FileWriteResult(const QString &path, QByteArrayView bytes)> replace;
    };

    PictureArchive();

    Result keep(const QString &source, const ArchiveOptions &options, const QDateTime &moment);
    const Disk &disk() const { return m_disk; }
    void setDisk(Disk disk) { m_disk = std::move(disk); }

    static constexpr int maxSameSecond = 1000;
    // A clock set back by up to this much keeps the archive's order; one set back further
    // is believed (it was wrong before, not now).
    static constexpr qint64 maxStepBackMs = 24 * 3600 * 1000;

private:
    ArchiveIndex currentIndex(
        const QString &root, const ArchivePattern &pattern, const QString &folder) const;
    static bool changedSince(const QString &folder, const QDateTime &saved);
    static qint64 archiveTime(const ArchiveIndex &index, const QString &path);
    void tidy(const QString &root, ArchiveIndex index, const ArchivePattern &pattern,
        const ArchiveOptions &options, const QDateTime &moment, Result &out);
    QString place(const QString &source, const QString &target, Result &out) const;
    QString copyIn(const QString &source, const QString &target, Result &out) const;
    QString moveInto(const QString &temporary, const QString &target, Result &out) const;

    Disk m_disk;
    // The index as it is, of the archive whose index file could not be written last time.
    QString m_unsavedRoot;
    ArchiveIndex m_unsavedIndex;
};
