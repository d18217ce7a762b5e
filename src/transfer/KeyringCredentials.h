#pragma once

#include "settings/CredentialStore.h"

// The desktop keyring through QtKeychain: what CredentialStore offers, inside the upload
// library.
namespace KeyringCredentials {

CredentialStore::Read read(const QString &name);
bool write(const QString &name, const QString &value);
bool remove(const QString &name);

} // namespace KeyringCredentials
