#pragma once

#include "FtpLimits.h"
#include "Uploader.h"
#include "settings/CredentialStore.h"

#include <memory>

// What the upload library offers: the uploads (libcurl, libssh2) and the desktop keyring
// (QtKeychain, libsecret). Those libraries and theirs cost more to load than a whole capture
// takes, so a run that sends nothing and reads no password never loads them.
class TransferApi
{
public:
    virtual ~TransferApi() = default;

    virtual std::unique_ptr<Uploader> newUploader(const FtpLimits &limits) const = 0;

    virtual CredentialStore::Read readCredential(const QString &name) const = 0;
    virtual bool writeCredential(const QString &name, const QString &value) const = 0;
    virtual bool removeCredential(const QString &name) const = 0;
};

// The library's one entry point, looked up by this name.
#define VD_TRANSFER_ENTRY "vuestrelTransferApi"
using TransferEntry = const TransferApi *(*)();
