/*
 * Picks the program's folder when it is a writable directory, else a Vuestrel-Divo folder under
 * the user's generic data location, which it creates when missing.
 */
#include "WorkingFolder.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace WorkingFolder {

QString choose(const QString &programFolder)
{
    const QFileInfo info(programFolder);
    if (info.isDir() && info.isWritable())
        return info.absoluteFilePath();
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
        + QStringLiteral("/Vuestrel-Divo");
    QDir().mkpath(data);
    return data;
}

} // namespace WorkingFolder
