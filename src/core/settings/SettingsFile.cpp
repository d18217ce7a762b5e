#include "SettingsFile.h"

#include "program/Profile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStringDecoder>

#include <cstdio>
#include <unistd.h>

namespace {

constexpr QFileDevice::Permissions OwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// An INI file is text: a NUL byte or bytes that are not UTF-8 mean it is something else,
// which the INI reader would still turn into a few odd keys and no error.
std::optional<QString> contentProblem(const QByteArray &bytes)
{
    if (bytes.contains('\0'))
        return QStringLiteral("it holds binary data, not settings");
    QStringDecoder utf8(QStringDecoder::Utf8);
    [[maybe_unused]] const QString text = utf8(bytes);
    if (utf8.hasError())
        return QStringLiteral("it is not UTF-8 text");
    return std::nullopt;
}

} // namespace

namespace SettingsFile {

QString path()
{
    // A named profile's file lies beside the default one: Vuestrel-Divo-NAME.ini.
    return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Vuestrel-Divo"),
        QStringLiteral("Vuestrel-Divo") + Profile::suffix())
        .fileName();
}

std::optional<QString> unsavedProfile()
{
    if (Profile::isDefault() || QFileInfo::exists(path()))
        return std::nullopt;
    return QStringLiteral("Profile \"%1\" has no settings yet: the defaults serve until the "
                          "window saves them to %2")
        .arg(Profile::name(), path());
}

QString backupPath()
{
    return path() + QStringLiteral(".bak");
}

std::optional<QString> problem()
{
    const QFileInfo info(path());
    if (!info.exists() && !info.isSymLink())
        return std::nullopt;
    if (info.isDir())
        return QStringLiteral("it is a folder");
    if (!info.isFile())
        return QStringLiteral("it is not a regular file");
    // The super-user may read what its owner locked; a file nobody may read is not meant
    // to be read either.
    if (info.ownerId() == ::geteuid() && !(info.permissions() & QFileDevice::ReadOwner))
        return QStringLiteral("Permission denied");
    QFile file(info.filePath());
    if (!file.open(QIODevice::ReadOnly))
        return file.errorString();
    if (const std::optional<QString> content = contentProblem(file.readAll()))
        return content;
    QSettings parsed(info.filePath(), QSettings::IniFormat);
    if (parsed.status() != QSettings::NoError)
        return QStringLiteral("it is not in the settings format");
    return std::nullopt;
}

bool setAside()
{
    const QString backup = backupPath();
    if (QFileInfo(backup).isDir())
        QDir(backup).removeRecursively();
    else
        QFile::remove(backup);
    return ::rename(QFile::encodeName(path()).constData(), QFile::encodeName(backup).constData())
        == 0;
}

void makePrivate()
{
    const QString file = path();
    QDir().mkpath(QFileInfo(file).path());
    QFile created(file);
    if (!created.exists())
        created.open(QIODevice::WriteOnly | QIODevice::NewOnly, OwnerOnly);
    else if (QFileInfo(file).isFile())
        created.setPermissions(OwnerOnly);
}

} // namespace SettingsFile
