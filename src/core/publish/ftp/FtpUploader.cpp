/*
 * Hands each upload to the shared sequence, with the one client this object owns for life.
 */
#include "FtpUploader.h"

#include "FtpUploadSequence.h"

FtpUploader::FtpUploader(const TransferLimits &limits)
    : m_client(limits)
{ }

UploadOutcome FtpUploader::run(
    const UploadRequest &request, const AbortCheck &aborted, const SentCallback &sent)
{
    return FtpUploadSequence::run(m_client, request, aborted, sent);
}
