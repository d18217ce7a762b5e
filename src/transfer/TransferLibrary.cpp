/*
 * Forwards uploader creation to SchemeUploader and credential calls to the keyring functions,
 * through one constant object that both exported functions return, each as a different interface.
 */
#include "TransferLibrary.h"

#include "KeyringCredentials.h"
#include "publish/SchemeUploader.h"

namespace {
// Lives as long as the module stays loaded, so callers must neither delete it nor use its pointers
// after unloading.
const TransferLibrary library;
} // namespace

std::unique_ptr<Uploader> TransferLibrary::newUploader(const TransferLimits &limits) const
{
    return std::make_unique<SchemeUploader>(limits);
}

CredentialStore::Read TransferLibrary::read(const QString &key) const
{
    return KeyringCredentials::read(key);
}

bool TransferLibrary::write(const QString &key, const QString &value) const
{
    return KeyringCredentials::write(key, value);
}

bool TransferLibrary::remove(const QString &key) const
{
    return KeyringCredentials::remove(key);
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
