#pragma once

#include "publish/ftp/FtpUploader.h"
#include "publish/s3/S3Uploader.h"

// Sends each upload the way its server text asks: s3:// and s3+http:// to object storage,
// everything else over FTP, FTPS or SFTP. Both keep their connections, so switching the
// server in the window needs no new uploader.
class SchemeUploader : public Uploader
{
public:
    explicit SchemeUploader(const TransferLimits &limits);

    UploadOutcome run(
        const UploadRequest &request, const AbortCheck &aborted, const SentCallback &sent) override;
    void abort() override;
    void resetAbort() override;
    void abortWhen(const std::atomic_bool *flag) override;

private:
    FtpUploader m_upload;
    S3Uploader m_s3;
};
