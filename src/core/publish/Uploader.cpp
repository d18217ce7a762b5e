/*
 * Asks the transfer module for its upload interface and has that build the uploader.
 */
#include "Uploader.h"

#include "UploadApi.h"
#include "module/TransferModule.h"

std::unique_ptr<Uploader> Uploader::fromModule(const TransferLimits &limits)
{
    const UploadApi *api = TransferModule::api<UploadApi>(VD_UPLOAD_ENTRY);
    return api ? api->newUploader(limits) : nullptr;
}
