#pragma once

#include <QByteArray>
#include <QString>

// Files as the tests read them back.
namespace TestFiles {

// The whole file; "<unreadable>" when it cannot be read, so that a missing file never
// compares equal to an empty one.
QByteArray readAll(const QString &path);

} // namespace TestFiles
