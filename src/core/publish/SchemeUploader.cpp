#include "SchemeUploader.h"

#include "S3Endpoint.h"

SchemeUploader::SchemeUploader(const FtpLimits &limits)
    : m_ftp(limits)
    , m_s3(limits)
{ }

FtpUploadOutcome SchemeUploader::run(
    const FtpUploadRequest &request, const AbortCheck &aborted, const SentCallback &sent)
{
    if (S3Endpoint::isS3(request.hostName))
        return m_s3.run(request, aborted, sent);
    return m_ftp.run(request, aborted, sent);
}

void SchemeUploader::abort()
{
    m_ftp.abort();
    m_s3.abort();
}

void SchemeUploader::resetAbort()
{
    m_ftp.resetAbort();
    m_s3.resetAbort();
}

void SchemeUploader::abortWhen(const std::atomic_bool *flag)
{
    m_ftp.abortWhen(flag);
    m_s3.abortWhen(flag);
}
