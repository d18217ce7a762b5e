#pragma once

#include "S3Client.h"
#include "publish/Uploader.h"

// The upload library's Uploader for an s3:// server: the picture goes as one PUT into the
// bucket named by the folder, so there is no temporary copy and no rename. Connect checks the
// server text, PutFile stores, Disconnect has nothing to do (the connection is kept).
class S3Uploader : public Uploader
{
public:
    explicit S3Uploader(const TransferLimits &limits);

    UploadOutcome run(
        const UploadRequest &request, const AbortCheck &aborted, const SentCallback &sent) override;
    void abort() override { m_client.abort(); }
    void resetAbort() override { m_client.resetAbort(); }
    void abortWhen(const std::atomic_bool *flag) override { m_client.abortWhen(flag); }

private:
    static QString keysProblem(const UploadRequest &request);
    static TransferResult readObject(const UploadRequest &request, S3Client::Object &object);

    S3Client m_client;
};
