#pragma once

#include "FileWriteResult.h"

#include <QByteArrayView>
#include <QString>

// Replaces a file whole: the bytes go to a temporary file beside it, which is renamed over
// the old one only when everything was written. A web server or browser reading the file
// meanwhile sees the old or the new content, never half of it, and a failed write leaves
// the old file as it was.
namespace AtomicFile {

FileWriteResult write(const QString &path, QByteArrayView bytes);

// The same, but a file that already holds exactly these bytes is left alone: rewriting it
// would cost a disk sync and change nothing a reader can see.
FileWriteResult writeIfChanged(const QString &path, QByteArrayView bytes);

} // namespace AtomicFile
