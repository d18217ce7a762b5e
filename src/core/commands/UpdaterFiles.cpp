#include "UpdaterFiles.h"

#include "ProgramVersion.h"
#include "files/AtomicFile.h"

#include <QDir>
#include <QFileInfo>

namespace UpdaterFiles {

QByteArray versionLine(qint64 programFileSize)
{
    return ProgramVersion::text().toLatin1() + '.' + QByteArray::number(programFileSize);
}

QByteArray dataFileBytes(const QByteArray &versionLine)
{
    return "VuestrelDivo\r\nVuestrelDivo\r\n" + versionLine;
}

FileWriteResult write(const QString &folder, const QString &programFolder)
{
    const QString dataPath = QDir(folder).filePath(QLatin1String(DataFileName));
    const QFileInfo program(QDir(programFolder).filePath(QLatin1String(ProgramFileName)));
    // Without the program file the updater would be told a wrong size, so nothing is
    // written. The size is read once so that the two files cannot disagree.
    if (!program.isFile())
        return FileWriteResult::failure(
            dataPath, QStringLiteral("the program file %1 is missing").arg(program.filePath()));
    const QByteArray line = versionLine(program.size());
    const FileWriteResult data = AtomicFile::write(dataPath, dataFileBytes(line));
    if (!data.ok())
        return data;
    return AtomicFile::write(QDir(folder).filePath(QLatin1String(VersionFileName)), line);
}

QStringList removeLeftovers(const QString &folder)
{
    const QDir dir(folder);
    return AtomicFile::removeStaleTemporaries(dir.filePath(QLatin1String(DataFileName)))
        + AtomicFile::removeStaleTemporaries(dir.filePath(QLatin1String(VersionFileName)));
}

} // namespace UpdaterFiles
