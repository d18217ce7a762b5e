#pragma once

#include <QString>
#include <QStringList>

// Our temporary files are named ".NAME.PID.part", NAME being the file they become and PID
// the process writing them. A process killed before it could rename or remove its own
// leaves one behind that nothing else would ever remove; the next run into that folder
// does. Only files of exactly that shape, of our own user, whose process is gone and whose
// NAME ends in one of the given suffixes, are removed: never a file of a run still going,
// never anything that merely looks similar.
namespace StalePartFiles {

// True when a file name has our temporary files' shape and names a file with one of the
// suffixes (".mp4"); pid receives its process id.
bool matches(const QString &fileName, const QStringList &suffixes, qint64 *pid = nullptr);

// Removes the stale ones in a folder (not below it); returns how many went.
int remove(const QString &folder, const QStringList &suffixes);

} // namespace StalePartFiles
