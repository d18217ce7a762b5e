#pragma once

#include "FileWriteResult.h"

class BackgroundSync;

#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <chrono>

// Replaces a file whole: the bytes go to a temporary file beside it, which is renamed over
// the old one only when everything was written. A name holding a NUL is refused. A web server or
// browser reading the file meanwhile sees the old or the new content, never half of it, and a
// failed write leaves the old file as it was.
namespace AtomicFile {

FileWriteResult write(const QString &path, QByteArrayView bytes);

// The same, but a file that already holds exactly these bytes is left alone: rewriting it
// would cost a disk sync and change nothing a reader can see.
FileWriteResult writeIfChanged(const QString &path, QByteArrayView bytes);

// The same as write(), for a file rewritten over and over (the published picture): the
// flush to the disk is left to `sync`, so the caller does not wait for the disk. Readers see
// the new file whole at once; after a power cut the disk holds the old or the new one whole
// (the file systems Linux installs by default flush a file renamed over another before the
// rename, and `sync` flushes it a moment later).
FileWriteResult write(const QString &path, QByteArrayView bytes, BackgroundSync &sync);

// A writer killed between creating its temporary file and renaming it leaves the temporary
// file behind. Removes those of `path` (its name, a dot, eight lower-case hex digits: only
// the names write() makes) that have not changed for minimumAge, so that a writer still at
// work, another copy of the program say, keeps its own. Returns the files removed.
inline constexpr std::chrono::minutes staleTemporaryAge{10};
QStringList removeStaleTemporaries(
    const QString &path, std::chrono::seconds minimumAge = staleTemporaryAge);

} // namespace AtomicFile
