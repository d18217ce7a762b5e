#pragma once

#include <QString>
#include <QStringList>

// A file too large or too slow to write in one go (an archive copy, a video) is made under
// a temporary name beside its final one, ".NAME.PID.part" (NAME being the file it becomes,
// PID the process writing it), and moved into place only once it is whole: a reader never
// sees half of it. A process killed before it could move or remove its own leaves one
// behind that nothing else would ever remove; the next run into that folder does.
namespace PartFile {

// The temporary name beside `target`.
QString pathFor(const QString &target);

// Moves a whole part file to its name, over whatever is there; false when it could not.
bool replace(const QString &part, const QString &target);
// Moves it to its name only when no file has that name yet: 0, or the errno (EEXIST when
// the name is taken).
int placeNew(const QString &part, const QString &target);

// True when a file name has the part files' shape and names a file with one of the
// suffixes (".mp4"); pid receives its process id.
bool matches(const QString &fileName, const QStringList &suffixes, qint64 *pid = nullptr);
// Removes the stale ones in a folder (not below it): only files of exactly that shape, of
// our own user, whose process is gone and whose NAME ends in one of the suffixes; never a
// file of a run still going, never anything that merely looks similar. Returns how many
// went.
int removeStale(const QString &folder, const QStringList &suffixes);

} // namespace PartFile
