/*
 * Reads test files back whole and writes shell scripts with exact permissions.
 */
#include "TestFiles.h"

#include <QFile>

namespace TestFiles {

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

QString writeScript(const QString &path, const QByteArray &body, bool executable)
{
    QFile file(path);
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write("#!/bin/sh\n" + body + "\n");
    // Closed before use, because Linux refuses to execute a file that is still open for writing.
    file.close();
    QFile::Permissions mode = QFile::ReadOwner | QFile::WriteOwner;
    if (executable)
        mode |= QFile::ExeOwner;
    file.setPermissions(mode);
    return path;
}

} // namespace TestFiles
