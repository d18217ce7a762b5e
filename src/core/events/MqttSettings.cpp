/*
 * Maps MqttOptions to text entries in one settings group and back, and hands the broker password
 * to the credential store under a name of its own. read() and write() have to agree on the key
 * names and on "1" and "0" for switches, or a saved choice would be lost on the next read. No
 * state is kept here between calls.
 */
#include "MqttSettings.h"

#include "settings/CredentialStore.h"
#include "settings/SettingsConversion.h"
#include "settings/SettingsStore.h"

namespace {

const QString Group = QStringLiteral("Mqtt");
const QString PasswordName = QStringLiteral("MqttPassword");

QString flag(bool on)
{
    return on ? QStringLiteral("1") : QStringLiteral("0");
}

} // namespace

namespace MqttSettings {

MqttOptions read()
{
    const SettingsStore s;
    const auto text = [&s](const char *name) { return s.readIn(Group, QLatin1String(name)).text; };
    MqttOptions o;
    // Only exactly "1" turns this on, so a missing entry or "true" leaves it off; discovery is
    // compared the other way round.
    o.enabled = text("Enabled") == QLatin1String("1");
    o.host = text("Host");
    // When wholeIn() yields nothing, the port that MqttOptions starts with stays.
    o.port = SettingsConversion::wholeIn(text("Port"), 1, 65535).value_or(o.port);
    o.tls = text("Tls") == QLatin1String("1");
    o.caFile = text("CaFile");
    o.user = text("User");
    o.topicPrefix = text("TopicPrefix");
    // write() stores an empty prefix as it is, so the default comes in here on the next read.
    if (o.topicPrefix.isEmpty())
        o.topicPrefix = MqttOptions::defaultTopicPrefix();
    // On unless turned off: a hub that listens should find the camera without a second step.
    o.discovery = text("Discovery") != QLatin1String("0");
    return o;
}

bool write(const MqttOptions &o)
{
    return SettingsStore::save([&o](SettingsStore &s) {
        s.writeIn(Group, QStringLiteral("Enabled"), flag(o.enabled));
        s.writeIn(Group, QStringLiteral("Host"), o.host);
        s.writeIn(Group, QStringLiteral("Port"), QString::number(o.port));
        s.writeIn(Group, QStringLiteral("Tls"), flag(o.tls));
        s.writeIn(Group, QStringLiteral("CaFile"), o.caFile);
        s.writeIn(Group, QStringLiteral("User"), o.user);
        s.writeIn(Group, QStringLiteral("TopicPrefix"), o.topicPrefix);
        s.writeIn(Group, QStringLiteral("Discovery"), flag(o.discovery));
    });
}

std::optional<QString> password()
{
    return CredentialStore().read(PasswordName).value;
}

bool setPassword(const QString &password)
{
    return CredentialStore().replace(PasswordName, password);
}

} // namespace MqttSettings
