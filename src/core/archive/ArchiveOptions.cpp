#include "ArchiveOptions.h"

#include "program/Profile.h"

#include <QDir>
#include <QStandardPaths>

// A named profile's beside the default one's, not in it: each prunes only its own.
QString ArchiveOptions::defaultFolder()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::PicturesLocation))
        .filePath(QStringLiteral("Vuestrel-Divo") + Profile::suffix());
}

ArchiveOptions ArchiveOptions::defaults()
{
    ArchiveOptions o;
    o.folder = defaultFolder();
    o.pattern = defaultPattern();
    o.timeLapseFormat = QStringLiteral("mp4");
    return o;
}
