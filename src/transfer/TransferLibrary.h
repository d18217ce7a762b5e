#pragma once

#include "publish/UploadApi.h"
#include "settings/KeyringApi.h"

// Inside the transfer module: what its two entry points hand out once it is loaded.
class TransferLibrary : public UploadApi, public KeyringApi
{
public:
    std::unique_ptr<Uploader> newUploader(const TransferLimits &limits) const override;

    CredentialStore::Read read(const QString &key) const override;
    bool write(const QString &key, const QString &value) const override;
    bool remove(const QString &key) const override;
};
