/*
 * Picks the object-storage or the FTP uploader afresh for every run, from the request's server
 * text. The abort calls go to both, so callers need not know which one is active and neither keeps
 * a stale abort state.
 */
#include "SchemeUploader.h"

#include "publish/s3/S3Endpoint.h"

SchemeUploader::SchemeUploader(const TransferLimits &limits)
    : m_upload(limits)
    , m_s3(limits)
{ }

UploadOutcome SchemeUploader::run(
    const UploadRequest &request, const AbortCheck &aborted, const SentCallback &sent)
{
    if (S3Endpoint::isS3(request.hostName))
        return m_s3.run(request, aborted, sent);
    return m_upload.run(request, aborted, sent);
}

void SchemeUploader::abort()
{
    m_upload.abort();
    m_s3.abort();
}

void SchemeUploader::resetAbort()
{
    m_upload.resetAbort();
    m_s3.resetAbort();
}

void SchemeUploader::abortWhen(const std::atomic_bool *flag)
{
    m_upload.abortWhen(flag);
    m_s3.abortWhen(flag);
}
