/*
 * Maps the camera options to four text entries in one settings group, and keeps the password apart
 * in the credential store under a fixed name. Saving the options therefore leaves the stored
 * password as it was, and a changed password needs its own setPassword() call.
 */
#include "NetworkCameraSettings.h"

#include "settings/CredentialStore.h"
#include "settings/SettingsStore.h"

namespace {

const QString Group = QStringLiteral("NetworkCamera");
const QString PasswordName = QStringLiteral("NetworkCameraPassword");

} // namespace

namespace NetworkCameraSettings {

NetworkCameraOptions read()
{
    const SettingsStore s;
    const auto text = [&s](const char *name) { return s.readIn(Group, QLatin1String(name)).text; };
    NetworkCameraOptions o;
    // Anything but exactly "1" reads as off.
    o.use = text("Use") == QLatin1String("1");
    o.address = text("Address");
    o.user = text("User");
    // Any text other than udp, in whatever case, selects TCP, so an absent or misspelt entry does
    // too.
    o.overUdp = text("Transport").compare(QLatin1String("udp"), Qt::CaseInsensitive) == 0;
    return o;
}

bool write(const NetworkCameraOptions &o)
{
    return SettingsStore::save([&o](SettingsStore &s) {
        s.writeIn(Group, QStringLiteral("Use"), o.use ? QStringLiteral("1") : QStringLiteral("0"));
        s.writeIn(Group, QStringLiteral("Address"), o.address);
        s.writeIn(Group, QStringLiteral("User"), o.user);
        s.writeIn(Group, QStringLiteral("Transport"),
            o.overUdp ? QStringLiteral("udp") : QStringLiteral("tcp"));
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

} // namespace NetworkCameraSettings
