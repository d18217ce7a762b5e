#include "WorkingFolder.h"

#include "ProgramData.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace WorkingFolder {

QString choose(const QString &programFolder)
{
    const QFileInfo info(programFolder);
    if (info.isDir() && info.isWritable() && !ProgramData::installed(programFolder))
        return info.absoluteFilePath();
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
        + QStringLiteral("/Vuestrel-Divo");
    QDir().mkpath(data);
    provideDefaults(programFolder, data);
    return data;
}

void provideDefaults(const QString &programFolder, const QString &folder)
{
    const QDir data(ProgramData::folder(programFolder));
    for (const char *sound : {"camera.wav", "smile.wav"}) {
        const QString target = QDir(folder).filePath(QLatin1String(sound));
        if (!QFileInfo::exists(target))
            QFile::copy(data.filePath(QLatin1String(sound)), target);
    }
}

} // namespace WorkingFolder
