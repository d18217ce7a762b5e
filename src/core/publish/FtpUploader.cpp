/*
 * Hands every run to UploadSequence with the same client member, so successive uploads share it.
 */
#include "FtpUploader.h"

#include "UploadSequence.h"

FtpUploader::FtpUploader(const FtpLimits &limits)
    : m_client(limits)
{ }

FtpUploadOutcome FtpUploader::run(
    const FtpUploadRequest &request, const AbortCheck &aborted, const SentCallback &sent)
{
    return UploadSequence::run(m_client, request, aborted, sent);
}
