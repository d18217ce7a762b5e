#pragma once

#include "ArchiveIndex.h"
#include "ArchivePattern.h"

#include <QDateTime>
#include <QString>

// Keeps an archive within its limits: pictures older than the kept days, then the oldest
// pictures while the archive is over its size, go; folders left empty go with them. Works
// from the index, so only the oldest folder is ever listed, however large the archive.
// Only files the pattern could have made are removed, and only inside the archive folder.
class ArchiveRetention
{
public:
    struct Limits
    {
        int keepDays = 30; // today and the days before it; 0: no limit
        qint64 keepBytes = 0; // 0: no limit
    };
    struct Outcome
    {
        qint64 removedFiles = 0;
        QString error; // the first file or folder that could not be removed
    };

    ArchiveRetention(const QString &root, const ArchivePattern &pattern);

    // keep: a picture (relative path) that stays whatever the limits say, the one just
    // archived: a picture larger than the whole allowance would otherwise go at once.
    Outcome prune(ArchiveIndex &index, const Limits &limits, const QDateTime &now,
        const QString &keep = {}) const;

    // The first moment that is still kept: midnight at the start of the oldest kept day.
    static qint64 cutoffMs(int keepDays, const QDateTime &now);

private:
    bool overLimits(const ArchiveIndex &index, const Limits &limits, qint64 cutoff) const;
    bool pruneFolder(ArchiveIndex &index, const ArchiveIndex::Folder &folder, const Limits &limits,
        qint64 cutoff, const QString &keep, Outcome &out) const;
    bool insideRoot(const QString &path) const;
    void removeEmptyFolders(const QString &folder) const;

    QString m_root;
    QString m_canonicalRoot;
    const ArchivePattern &m_pattern;
};
