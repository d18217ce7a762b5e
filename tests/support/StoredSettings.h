#pragma once

#include "program/Profile.h"
#include "settings/CredentialStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QSettings>

// Direct access to the settings file and the keyring entries of the profile in use, for
// arranging what a window will load and checking what it saved.
namespace StoredSettings {

inline QString path()
{
    return QSettings(QSettings::IniFormat, QSettings::UserScope, "Vuestrel-Divo",
        "Vuestrel-Divo" + Profile::suffix())
        .fileName();
}

inline void reset()
{
    QFile::remove(path());
    CredentialStore().remove("Password");
    CredentialStore().remove("HTMLpsw");
}

inline void write(const QMap<QString, QString> &values)
{
    QSettings settings(path(), QSettings::IniFormat);
    for (auto it = values.begin(); it != values.end(); ++it)
        settings.setValue("Settings/" + it.key(), it.value());
}

inline QVariant read(const QString &key)
{
    return QSettings(path(), QSettings::IniFormat).value("Settings/" + key);
}

inline void writeRaw(const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path()).path());
    QFile file(path());
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(content);
}

} // namespace StoredSettings
