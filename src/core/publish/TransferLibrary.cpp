/*
 * Passes uploads to the FTP uploader and credentials to the keyring, and exports one C function
 * through which a loader reaches both.
 */
#include "TransferLibrary.h"

#include "FtpUploader.h"
#include "settings/KeyringCredentials.h"

std::unique_ptr<Uploader> TransferLibrary::newUploader(const FtpLimits &limits) const
{
    return std::make_unique<FtpUploader>(limits);
}

CredentialStore::Read TransferLibrary::readCredential(const QString &name) const
{
    return KeyringCredentials::read(name);
}

bool TransferLibrary::writeCredential(const QString &name, const QString &value) const
{
    return KeyringCredentials::write(name, value);
}

bool TransferLibrary::removeCredential(const QString &name) const
{
    return KeyringCredentials::remove(name);
}

// The only symbol the library shows to the world.
extern "C" __attribute__((visibility("default"))) const TransferApi *vuestrelTransferApi()
{
    // Built on the first call and shared by later ones; the caller borrows the pointer and must
    // not delete it.
    static const TransferLibrary library;
    return &library;
}
