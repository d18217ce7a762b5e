#include "TransferLibrary.h"

#include "KeyringCredentials.h"
#include "publish/SchemeUploader.h"

namespace {
const TransferLibrary library;
} // namespace

std::unique_ptr<Uploader> TransferLibrary::newUploader(const TransferLimits &limits) const
{
    return std::make_unique<SchemeUploader>(limits);
}

CredentialStore::Read TransferLibrary::read(const QString &name) const
{
    return KeyringCredentials::read(name);
}

bool TransferLibrary::write(const QString &name, const QString &value) const
{
    return KeyringCredentials::write(name, value);
}

bool TransferLibrary::remove(const QString &name) const
{
    return KeyringCredentials::remove(name);
}

// The only symbols the module shows to the world.
extern "C" __attribute__((visibility("default"))) const UploadApi *vuestrelUploadApi()
{
    return &library;
}

extern "C" __attribute__((visibility("default"))) const KeyringApi *vuestrelKeyringApi()
{
    return &library;
}
