#include "ArchiveSettings.h"

#include "settings/SettingsConversion.h"
#include "settings/SettingsFile.h"

#include <QDir>

namespace {

const QString Application = QStringLiteral("Vuestrel-Divo");

QString key(const char *name)
{
    return QStringLiteral("Archive/") + QLatin1String(name);
}

int number(const QSettings &s, const char *name, int fallback, int smallest, int largest)
{
    return SettingsConversion::wholeIn(s.value(key(name)).toString(), smallest, largest)
        .value_or(fallback);
}

QString text(const QSettings &s, const char *name, const QString &fallback)
{
    const QVariant value = s.value(key(name));
    return value.typeId() == QMetaType::QString && !value.toString().isEmpty() ? value.toString()
                                                                               : fallback;
}

} // namespace

namespace ArchiveSettings {

ArchiveOptions read()
{
    return read(QSettings(QSettings::IniFormat, QSettings::UserScope, Application, Application));
}

ArchiveOptions read(const QSettings &s)
{
    ArchiveOptions o = ArchiveOptions::defaults();
    o.enabled = number(s, "Enabled", 0, 0, 1) == 1;
    const QString folder = text(s, "Folder", o.folder);
    o.folder = QDir::isAbsolutePath(folder) ? QDir::cleanPath(folder) : o.folder;
    o.pattern = text(s, "Pattern", o.pattern);
    o.keepDays = number(s, "KeepDays", o.keepDays, 0, 100000);
    o.keepMegabytes = number(s, "KeepMegabytes", o.keepMegabytes, 0, 100000000);
    o.timeLapseFps = number(s, "TimeLapseFps", o.timeLapseFps, 1, 120);
    o.timeLapseEvery = number(s, "TimeLapseEvery", o.timeLapseEvery, 1, 100000);
    const QString format = text(s, "TimeLapseFormat", o.timeLapseFormat);
    if (format == QLatin1String("mp4") || format == QLatin1String("webm"))
        o.timeLapseFormat = format;
    o.timeLapsePublish = number(s, "TimeLapsePublish", 0, 0, 1) == 1;
    return o;
}

bool write(const ArchiveOptions &options)
{
    SettingsFile::makePrivate();
    QSettings s(QSettings::IniFormat, QSettings::UserScope, Application, Application);
    write(s, options);
    s.sync();
    return s.status() == QSettings::NoError;
}

void write(QSettings &s, const ArchiveOptions &o)
{
    s.setValue(key("Enabled"), QString::number(o.enabled ? 1 : 0));
    s.setValue(key("Folder"), o.folder);
    s.setValue(key("Pattern"), o.pattern);
    s.setValue(key("KeepDays"), QString::number(o.keepDays));
    s.setValue(key("KeepMegabytes"), QString::number(o.keepMegabytes));
    s.setValue(key("TimeLapseFps"), QString::number(o.timeLapseFps));
    s.setValue(key("TimeLapseEvery"), QString::number(o.timeLapseEvery));
    s.setValue(key("TimeLapseFormat"), o.timeLapseFormat);
    s.setValue(key("TimeLapsePublish"), QString::number(o.timeLapsePublish ? 1 : 0));
}

} // namespace ArchiveSettings
