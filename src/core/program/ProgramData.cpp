/*
 * Tells an installed copy from a build tree by whether the share folder exists, and picks the data
 * folder to match.
 */
#include "ProgramData.h"

#include <QDir>
#include <QFileInfo>

namespace ProgramData {

namespace {

QString installedFolder(const QString &programFolder)
{
    // Folds the ".." textually: /usr/bin gives /usr/share/vuestrel-divo.
    return QDir::cleanPath(
        programFolder + QStringLiteral("/../share/") + QLatin1String(InstalledFolderName));
}

} // namespace

bool installed(const QString &programFolder)
{
    return QFileInfo(installedFolder(programFolder)).isDir();
}

QString folder(const QString &programFolder)
{
    return installed(programFolder) ? installedFolder(programFolder)
                                    : QDir(programFolder).absolutePath();
}

} // namespace ProgramData
