/*
 * Picks the working folder and, when that is the per-user one, puts the default sounds into it.
 * The profile must be chosen first, because its name becomes part of the path.
 */
#include "WorkingFolder.h"

#include "Profile.h"
#include "ProgramData.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace WorkingFolder {

// A named profile works in a folder of its own inside the default one's.
QString choose(const QString &programFolder)
{
    // Starts with a slash so that it can follow either base folder: profile "garden" adds
    // /profiles/garden.
    const QString profile
        = Profile::isDefault() ? QString() : QStringLiteral("/profiles/") + Profile::name();
    const QFileInfo info(programFolder);
    if (info.isDir() && info.isWritable() && !ProgramData::installed(programFolder)) {
        if (profile.isEmpty())
            return info.absoluteFilePath();
        QDir().mkpath(info.absoluteFilePath() + profile);
        return info.absoluteFilePath() + profile;
    }
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
        + QStringLiteral("/Vuestrel-Divo") + profile;
    QDir().mkpath(data);
    provideDefaults(programFolder, data);
    return data;
}

void provideDefaults(const QString &programFolder, const QString &folder)
{
    const QDir data(ProgramData::folder(programFolder));
    for (const char *sound : {"camera.wav", "smile.wav"}) {
        const QString target = QDir(folder).filePath(QLatin1String(sound));
        // A sound already there stays untouched. A failed copy is not reported; the next call
        // tries again if the target is still missing.
        if (!QFileInfo::exists(target))
            QFile::copy(data.filePath(QLatin1String(sound)), target);
    }
}

} // namespace WorkingFolder
