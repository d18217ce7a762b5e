#pragma once

#include "ArchivePattern.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

// What the archive holds, folder by folder: enough to decide what to prune and to show the
// archive's size and dates without walking a year of pictures. Kept in a small file at the
// archive's root and updated with every picture; walked from scratch only when that file is
// missing or damaged.
class ArchiveIndex
{
public:
    struct Folder
    {
        QString path; // relative to the archive folder; "." for the folder itself
        qint64 oldestMs = 0; // modification times of its oldest and newest picture
        qint64 newestMs = 0;
        qint64 bytes = 0;
        qint64 files = 0;
    };

    static QString fileName() { return QStringLiteral(".vuestrel-archive-index"); }

    // Reads the index of an archive, or walks the archive when there is no readable index.
    static ArchiveIndex load(const QString &root, const ArchivePattern &pattern);
    static std::optional<ArchiveIndex> read(const QString &root);
    static ArchiveIndex rebuild(const QString &root, const ArchivePattern &pattern);
    bool save(const QString &root) const;
    QByteArray text() const; // what save() writes

    void add(const QString &folder, qint64 timeMs, qint64 bytes);
    // Replaces what is known of a folder (after it was listed); an empty folder goes.
    void replace(const Folder &folder);
    // The folder whose oldest picture is the oldest; nullptr when the index is empty.
    const Folder *oldest() const;
    // The folder whose newest picture is the newest; nullptr when the index is empty.
    const Folder *newest() const;

    const QList<Folder> &folders() const { return m_folders; }
    qint64 totalBytes() const;
    qint64 totalFiles() const;
    std::optional<QDateTime> oldestTime() const;
    std::optional<QDateTime> newestTime() const;

    // A folder as it is on disk: our pictures in it, their sizes and times.
    static Folder scan(const QString &root, const QString &folder, const ArchivePattern &pattern);

private:
    QList<Folder> m_folders;
};
