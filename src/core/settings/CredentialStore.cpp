#include "CredentialStore.h"

#include "publish/TransferModule.h"

// The keyring is reached through the upload library, so that a run that needs no password
// never loads QtKeychain and libsecret. Without that library there is no keyring.
QString CredentialStore::keyFor(const QString &name)
{
    return QStringLiteral("Settings/") + name;
}

CredentialStore::Read CredentialStore::read(const QString &name) const
{
    if (const TransferApi *api = TransferModule::api())
        return api->readCredential(name);
    return {std::nullopt, false};
}

bool CredentialStore::write(const QString &name, const QString &value) const
{
    const TransferApi *api = TransferModule::api();
    return api && api->writeCredential(name, value);
}

bool CredentialStore::remove(const QString &name) const
{
    const TransferApi *api = TransferModule::api();
    return api && api->removeCredential(name);
}
