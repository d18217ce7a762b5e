#include "CredentialStore.h"

#include "program/Profile.h"

#include "KeyringApi.h"
#include "module/TransferModule.h"

// A named profile's entries carry its name, so that one camera never reads another's.
QString CredentialStore::keyFor(const QString &name)
{
    return Profile::isDefault()
        ? QStringLiteral("Settings/") + name
        : QStringLiteral("Profiles/%1/Settings/%2").arg(Profile::name(), name);
}

namespace {
// The keyring is reached through the transfer module, so that a run that needs no password
// never loads QtKeychain and libsecret. Without that module there is no keyring.
const KeyringApi *keyring()
{
    return TransferModule::api<KeyringApi>(VD_KEYRING_ENTRY);
}
} // namespace

CredentialStore::Read CredentialStore::read(const QString &name) const
{
    if (const KeyringApi *api = keyring())
        return api->read(keyFor(name));
    return {std::nullopt, false};
}

bool CredentialStore::write(const QString &name, const QString &value) const
{
    const KeyringApi *api = keyring();
    return api && api->write(keyFor(name), value);
}

bool CredentialStore::replace(const QString &name, const QString &value) const
{
    if (value.isEmpty()) {
        remove(name);
        return true;
    }
    return write(name, value);
}

bool CredentialStore::remove(const QString &name) const
{
    const KeyringApi *api = keyring();
    return api && api->remove(keyFor(name));
}
