/*
 * Carries the archive options to and from text values in one settings group. Reading starts from
 * the defaults and replaces only what passes its check, while writing stores the options as they
 * are given. Both directions spell out the same keys, so a key renamed in one must be renamed in
 * the other.
 */
#include "ArchiveSettings.h"

#include "settings/SettingsConversion.h"
#include "settings/SettingsStore.h"

#include <QDir>

namespace {

const QString Group = QStringLiteral("Archive");

int number(const SettingsStore &s, const char *name, int fallback, int smallest, int largest)
{
    return SettingsConversion::wholeIn(s.readIn(Group, QLatin1String(name)).text, smallest, largest)
        .value_or(fallback);
}

// A stored empty text counts as missing, so clearing a value brings its default back.
QString text(const SettingsStore &s, const char *name, const QString &fallback)
{
    const QString value = s.readIn(Group, QLatin1String(name)).text;
    return value.isEmpty() ? fallback : value;
}

void put(SettingsStore &s, const char *name, const QString &value)
{
    s.writeIn(Group, QLatin1String(name), value);
}

} // namespace

namespace ArchiveSettings {

ArchiveOptions read()
{
    return read(SettingsStore());
}

ArchiveOptions read(const SettingsStore &s)
{
    ArchiveOptions o = ArchiveOptions::defaults();
    o.enabled = number(s, "Enabled", 0, 0, 1) == 1;
    const QString folder = text(s, "Folder", o.folder);
    // A relative folder would depend on the working directory, so the default takes its place.
    o.folder = QDir::isAbsolutePath(folder) ? QDir::cleanPath(folder) : o.folder;
    o.pattern = text(s, "Pattern", o.pattern);
    // 0 is allowed here and for the megabytes, as it switches that limit off; the time-lapse
    // numbers start at 1.
    o.keepDays = number(s, "KeepDays", o.keepDays, 0, 100000);
    o.keepMegabytes = number(s, "KeepMegabytes", o.keepMegabytes, 0, 100000000);
    o.timeLapseFps = number(s, "TimeLapseFps", o.timeLapseFps, 1, 120);
    o.timeLapseEvery = number(s, "TimeLapseEvery", o.timeLapseEvery, 1, 100000);
    const QString format = text(s, "TimeLapseFormat", o.timeLapseFormat);
    // Compared exactly: "MP4" is not taken and the default stays.
    if (format == QLatin1String("mp4") || format == QLatin1String("webm"))
        o.timeLapseFormat = format;
    o.timeLapsePublish = number(s, "TimeLapsePublish", 0, 0, 1) == 1;
    return o;
}

bool write(const ArchiveOptions &options)
{
    return SettingsStore::save([&options](SettingsStore &s) { write(s, options); });
}

void write(SettingsStore &s, const ArchiveOptions &o)
{
    // Flags are stored as 1 or 0, the form read() compares with 1.
    put(s, "Enabled", QString::number(o.enabled ? 1 : 0));
    put(s, "Folder", o.folder);
    put(s, "Pattern", o.pattern);
    put(s, "KeepDays", QString::number(o.keepDays));
    put(s, "KeepMegabytes", QString::number(o.keepMegabytes));
    put(s, "TimeLapseFps", QString::number(o.timeLapseFps));
    put(s, "TimeLapseEvery", QString::number(o.timeLapseEvery));
    put(s, "TimeLapseFormat", o.timeLapseFormat);
    put(s, "TimeLapsePublish", QString::number(o.timeLapsePublish ? 1 : 0));
}

} // namespace ArchiveSettings
