#pragma once

#include <QString>

// The run-time transfer module: the uploads (libcurl, libssh2) and the desktop keyring
// (QtKeychain, libsecret). Those libraries and theirs cost more to load than a whole capture
// takes, so a run that sends nothing and reads no password never loads them. The module is
// loaded on first use, once per process, and kept loaded. It lives in lib/vuestrel-divo
// beside the folder of the executable, in the build tree and when installed alike.
//
// Each side that uses it (the keyring, the uploads) defines its own interface and the name
// of the entry point that returns it, so this loader knows nothing of either.
class TransferModule
{
public:
    // What the entry point of that name returns; null when the module cannot be loaded
    // (error() then says why) or has no such entry.
    template<typename Api> static const Api *api(const char *entryName)
    {
        auto *function = reinterpret_cast<const Api *(*)()>(entry(entryName));
        return function ? function() : nullptr;
    }
    static QString error();
    // The reason a user is given for an upload that could not start.
    static QString unavailableReason();
    static QString path();

private:
    static void *entry(const char *name);
};
