#pragma once

#include <QByteArray>
#include <QString>

// Files as the tests read them back, and the scripts they run.
namespace TestFiles {

// The whole file; "<unreadable>" when it cannot be read, so that a missing file never
// compares equal to an empty one.
QByteArray readAll(const QString &path);

// A /bin/sh script with this body at `path`, executable by its owner unless told otherwise.
// Returns the path.
QString writeScript(const QString &path, const QByteArray &body, bool executable = true);

} // namespace TestFiles
