#pragma once

#include "FtpClient.h"
#include "publish/Uploader.h"

// The upload library's Uploader: FtpUploadSequence over one FtpClient, whose connection is
// kept between uploads.
class FtpUploader : public Uploader
{
public:
    explicit FtpUploader(const TransferLimits &limits);

    UploadOutcome run(
        const UploadRequest &request, const AbortCheck &aborted, const SentCallback &sent) override;
    void abort() override { m_client.abort(); }
    void resetAbort() override { m_client.resetAbort(); }
    void abortWhen(const std::atomic_bool *flag) override { m_client.abortWhen(flag); }

private:
    FtpClient m_client;
};
