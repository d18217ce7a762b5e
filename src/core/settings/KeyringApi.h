#pragma once

#include "CredentialStore.h"

// The keyring as the transfer module offers it (QtKeychain over the Secret Service). Each
// call names the entry by its whole key, as CredentialStore::keyFor makes it.
class KeyringApi
{
public:
    virtual ~KeyringApi() = default;

    virtual CredentialStore::Read read(const QString &key) const = 0;
    virtual bool write(const QString &key, const QString &value) const = 0;
    virtual bool remove(const QString &key) const = 0;
};

// The transfer module's entry point that returns its KeyringApi.
#define VD_KEYRING_ENTRY "vuestrelKeyringApi"
