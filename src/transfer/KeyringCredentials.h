#pragma once

#include "settings/CredentialStore.h"

// The desktop keyring through QtKeychain: what CredentialStore offers, inside the upload
// library.
namespace KeyringCredentials {

CredentialStore::Read read(const QString &key);
bool write(const QString &key, const QString &value);
bool remove(const QString &key);

} // namespace KeyringCredentials
