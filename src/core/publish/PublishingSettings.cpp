/*
 * Maps the publishing options to and from their settings group, with overloads for a store the
 * caller already holds.
 */
#include "PublishingSettings.h"

#include "settings/SettingsStore.h"

namespace {

const QString Group = QStringLiteral("Publishing");
const QString PublicKey = QStringLiteral("Public");

} // namespace

namespace PublishingSettings {

PublishingOptions read()
{
    return read(SettingsStore());
}

PublishingOptions read(const SettingsStore &s)
{
    PublishingOptions o;
    // Only the exact text "1" turns public access on; "true" or "yes" leaves objects private.
    o.publicRead = s.readIn(Group, PublicKey).text == QLatin1String("1");
    return o;
}

bool write(const PublishingOptions &options)
{
    return SettingsStore::save([&options](SettingsStore &s) { write(s, options); });
}

void write(SettingsStore &s, const PublishingOptions &o)
{
    s.writeIn(Group, PublicKey, QString::number(o.publicRead ? 1 : 0));
}

} // namespace PublishingSettings
