#pragma once

#include "TransferLimits.h"
#include "Uploader.h"

#include <memory>

// The uploads as the transfer module offers them (libcurl, libssh2).
class UploadApi
{
public:
    virtual ~UploadApi() = default;

    virtual std::unique_ptr<Uploader> newUploader(const TransferLimits &limits) const = 0;
};

// The transfer module's entry point that returns its UploadApi.
#define VD_UPLOAD_ENTRY "vuestrelUploadApi"
