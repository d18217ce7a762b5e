#pragma once

#include "TransferApi.h"

// Inside the upload library: what TransferModule hands out once the library is loaded.
class TransferLibrary : public TransferApi
{
public:
    std::unique_ptr<Uploader> newUploader(const FtpLimits &limits) const override;

    CredentialStore::Read readCredential(const QString &name) const override;
    bool writeCredential(const QString &name, const QString &value) const override;
    bool removeCredential(const QString &name) const override;
};
