/*
 * Carries the caption extras to and from one settings group, each field under its own key as text.
 * Reading starts from a default-constructed value and replaces a field only with what passes its
 * check, so one bad entry does not spoil the others. The overloads without a store supply one and
 * hand over to those that take it.
 */
#include "CaptionSettings.h"

#include "settings/DesignedControls.h"
#include "settings/SettingsConversion.h"
#include "settings/SettingsStore.h"

namespace {

const QString Group = QStringLiteral("Caption");

std::optional<int> number(const SettingsStore &s, const char *name, int smallest, int largest)
{
    return SettingsConversion::wholeIn(
        s.readIn(Group, QLatin1String(name)).text, smallest, largest);
}

// Cut where a text box would cut it, as the title is: a line of megabytes would otherwise be
// measured and drawn in full every cycle.
QString text(const SettingsStore &s, const char *name)
{
    const SettingsStore::Read stored = s.readIn(Group, QLatin1String(name));
    if (stored.presence != SettingsStore::Presence::Text)
        return {};
    return stored.text.left(DesignedControls::textBoxMaxLength);
}

void put(SettingsStore &s, const char *name, const QString &value)
{
    s.writeIn(Group, QLatin1String(name), value);
}

} // namespace

namespace CaptionSettings {

CaptionExtras read()
{
    return read(SettingsStore());
}

CaptionExtras read(const SettingsStore &s)
{
    CaptionExtras o;
    // The range 0 to 2 must match the enumerators, since the cast itself checks nothing; anything
    // else becomes 0, no edge.
    o.edge = CaptionExtras::TextEdge(number(s, "Outline", 0, 2).value_or(0));
    if (const std::optional<int> ref = number(s, "OutlineColor", 0, 0xFFFFFF))
        o.edgeColor = SettingsConversion::fromColorRef(*ref);
    // An unusable number falls back to the default 100, a solid band, rather than to the nearest
    // bound.
    o.bandOpacity = number(s, "BandOpacity", 0, 100).value_or(o.bandOpacity);
    o.dateTimeFormat = text(s, "DateTimeFormat");
    o.secondLine = text(s, "SecondLine");
    return o;
}

bool write(const CaptionExtras &extras)
{
    return SettingsStore::save([&extras](SettingsStore &s) { write(s, extras); });
}

// Keys and number forms must stay those read() expects, or a saved choice comes back as its
// default.
void write(SettingsStore &s, const CaptionExtras &o)
{
    put(s, "Outline", QString::number(int(o.edge)));
    put(s, "OutlineColor", QString::number(SettingsConversion::toColorRef(o.edgeColor)));
    put(s, "BandOpacity", QString::number(o.bandOpacity));
    put(s, "DateTimeFormat", o.dateTimeFormat);
    put(s, "SecondLine", o.secondLine);
}

} // namespace CaptionSettings
