#pragma once

#include "CredentialStore.h"

// The keyring as the transfer module offers it (QtKeychain over the Secret Service).
class KeyringApi
{
public:
    virtual ~KeyringApi() = default;

    virtual CredentialStore::Read read(const QString &name) const = 0;
    virtual bool write(const QString &name, const QString &value) const = 0;
    virtual bool remove(const QString &name) const = 0;
};

// The transfer module's entry point that returns its KeyringApi.
#define VD_KEYRING_ENTRY "vuestrelKeyringApi"
