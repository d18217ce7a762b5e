/*
 * Carries the live view's settings between the settings store, the user's options and the server.
 * read() takes each number through a range check, write() puts the same names back in one save,
 * and serverOptions() turns the result into what the server binds. The access key travels apart
 * from these, through CredentialStore, so serverOptions() leaves the server's key and title empty.
 */
#include "LiveViewSettings.h"

#include "LiveAccessKey.h"

#include "settings/CredentialStore.h"
#include "settings/SettingsConversion.h"
#include "settings/SettingsStore.h"

namespace {

const QString Group = QStringLiteral("LiveView");
const QString KeyName = QStringLiteral("LiveViewKey");

int number(const SettingsStore &s, const char *name, int fallback, int smallest, int largest)
{
    return SettingsConversion::wholeIn(s.readIn(Group, QLatin1String(name)).text, smallest, largest)
        .value_or(fallback);
}

QString text(const SettingsStore &s, const char *name)
{
    return s.readIn(Group, QLatin1String(name)).text;
}

// The new key is returned even when the keyring does not take it; the outcome of the write becomes
// Key::kept.
LiveViewSettings::Key storedNew()
{
    const QByteArray key = LiveAccessKey::generate();
    return {key, CredentialStore().write(KeyName, QString::fromLatin1(key))};
}

} // namespace

namespace LiveViewSettings {

LiveViewOptions read()
{
    return read(SettingsStore());
}

LiveViewOptions read(const SettingsStore &s)
{
    LiveViewOptions o;
    o.enabled = number(s, "Enabled", 0, 0, 1) == 1;
    // The range 0..2 matches the three enumerators, so the cast cannot give a value outside them.
    // Their order is part of the stored format.
    o.reach = LiveViewOptions::Reach(number(s, "Reach", 0, 0, 2));
    o.address = text(s, "Address");
    o.port = number(s, "Port", o.port, 1, 65535);
    o.maxViewers = number(s, "MaxViewers", o.maxViewers, 1, 256);
    o.framesPerSecond = number(s, "FramesPerSecond", o.framesPerSecond, 1, 30);
    o.captions = number(s, "Captions", 1, 0, 1) == 1;
    o.certificateFile = text(s, "CertificateFile");
    o.privateKeyFile = text(s, "PrivateKeyFile");
    return o;
}

bool write(const LiveViewOptions &o)
{
    return SettingsStore::save([&o](SettingsStore &s) {
        auto put = [&s](const char *name, const QString &value) {
            s.writeIn(Group, QLatin1String(name), value);
        };
        put("Enabled", QString::number(o.enabled ? 1 : 0));
        put("Reach", QString::number(int(o.reach)));
        put("Address", o.address);
        put("Port", QString::number(o.port));
        put("MaxViewers", QString::number(o.maxViewers));
        put("FramesPerSecond", QString::number(o.framesPerSecond));
        put("Captions", QString::number(o.captions ? 1 : 0));
        put("CertificateFile", o.certificateFile);
        put("PrivateKeyFile", o.privateKeyFile);
    });
}

LiveServerOptions serverOptions(const LiveViewOptions &o)
{
    LiveServerOptions server;
    // Nothing is lost for a port from read(), which stays within 1..65535; 65536 would wrap to 0,
    // any free port.
    server.port = quint16(o.port);
    server.maxViewers = o.maxViewers;
    server.certificateFile = o.certificateFile;
    server.privateKeyFile = o.privateKeyFile;
    if (o.reach == LiveViewOptions::Reach::LocalNetwork)
        server.address = QHostAddress::Any;
    else if (o.reach == LiveViewOptions::Reach::Address
        && QHostAddress(o.address).isNull() == false)
        server.address = QHostAddress(o.address);
    return server;
}

Key key()
{
    const CredentialStore::Read stored = CredentialStore().read(KeyName);
    // Only a stored key of exactly 32 characters is reused. Otherwise a new one is written under
    // the same name.
    if (stored.value && stored.value->size() == 32)
        return {stored.value->toLatin1(), true};
    return storedNew();
}

Key renewKey()
{
    return storedNew();
}

} // namespace LiveViewSettings
