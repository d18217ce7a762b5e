#pragma once

#include "TransferApi.h"

#include <QString>

// Loads the upload library on first use, once per process, and keeps it loaded. It lives
// in lib/vuestrel-divo beside the folder of the executable, in the build tree and when
// installed alike.
class TransferModule
{
public:
    // Null when the library cannot be loaded; error() then says why.
    static const TransferApi *api();
    static QString error();
    // Null when the library cannot be loaded.
    static std::unique_ptr<Uploader> newUploader(const FtpLimits &limits);
    // The reason a user is given for an upload that could not start.
    static QString unavailableReason();
    static QString path();
};
