/*
 * Checks that the program's folder is also where its files are written, puts a downloaded
 * replacement in the updater's place and then starts the updater through m_starter. The order
 * matters, because a start before the swap would run the old updater. Each step that fails ends
 * the run with its reason, and an empty result means the updater was started.
 */
#include "OnlineUpdate.h"

#include "program/ProgramData.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

OnlineUpdate::OnlineUpdate(Starter starter)
    : m_starter(std::move(starter))
{ }

OnlineUpdate::Failure OnlineUpdate::run(
    const QString &programFolder, const QString &filesFolder) const
{
    // Canonical paths resolve links and "..", so two spellings of one folder compare equal.
    if (QDir(filesFolder).canonicalPath() != QDir(programFolder).canonicalPath())
        return QStringLiteral("The program's folder %1 cannot be written, so an update cannot "
                              "replace the program there. Update it the way it was installed, "
                              "for example with the system's package manager.")
            .arg(QDir::toNativeSeparators(programFolder));
    // A Failure that holds a value is an error, so the condition is true when the swap went wrong.
    if (const Failure failure = replaceUpdater(programFolder))
        return failure;
    // The starter needs an absolute path, and programFolder may be relative.
    const QString folder = QDir(programFolder).absolutePath();
    const QString updater = QDir(folder).filePath(QLatin1String(UpdaterName));
    if (!m_starter(updater, folder))
        return QStringLiteral("Cannot start %1").arg(updater);
    return std::nullopt;
}

// The old updater goes first: renaming onto an existing file fails, and an "Update" that
// cannot take its place must keep its name for the next try.
OnlineUpdate::Failure OnlineUpdate::replaceUpdater(const QString &programFolder)
{
    const QDir folder(programFolder);
    const QString replacement = folder.filePath(QLatin1String(ReplacementName));
    // No download is waiting: this counts as success and the present updater stays.
    if (!QFileInfo::exists(replacement))
        return std::nullopt;
    QFile updater(folder.filePath(QLatin1String(UpdaterName)));
    if (!updater.remove())
        return QStringLiteral("Cannot delete %1: %2")
            .arg(updater.fileName(), updater.errorString());
    QFile update(replacement);
    if (!update.rename(updater.fileName()))
        return QStringLiteral("Cannot rename %1 to %2: %3")
            .arg(replacement, updater.fileName(), update.errorString());
    return std::nullopt;
}

std::optional<QString> OnlineUpdate::packageManagedNote(const QString &programFolder)
{
    if (!ProgramData::installed(programFolder))
        return std::nullopt;
    return QStringLiteral("This copy of Vuestrel-Divo was installed as a package, so it is "
                          "updated by your system's package manager (Software, or "
                          "\"sudo apt update && sudo apt upgrade\"), not from this menu.");
}

// A fixed absolute path with no arguments, started directly: no shell can reinterpret it.
bool OnlineUpdate::startDetached(const QString &program, const QString &workingFolder)
{
    return QProcess::startDetached(program, {}, workingFolder);
}
