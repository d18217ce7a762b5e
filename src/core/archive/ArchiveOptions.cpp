#include "ArchiveOptions.h"

#include <QDir>
#include <QStandardPaths>

QString ArchiveOptions::defaultFolder()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::PicturesLocation))
        .filePath(QStringLiteral("Vuestrel-Divo"));
}

ArchiveOptions ArchiveOptions::defaults()
{
    ArchiveOptions o;
    o.folder = defaultFolder();
    o.pattern = defaultPattern();
    o.timeLapseFormat = QStringLiteral("mp4");
    return o;
}
