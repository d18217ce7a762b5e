#pragma once

#include <QString>

// The outcome of writing one of the program's files. On failure the message names the
// file and the system's reason, ready for a status line.
struct FileWriteResult
{
    QString error; // empty on success

    bool ok() const { return error.isEmpty(); }
    static FileWriteResult success() { return {}; }
    static FileWriteResult failure(const QString &path, const QString &reason)
    {
        return {QStringLiteral("Cannot write %1: %2").arg(path, reason)};
    }
};
