/*
 * Uploads one file to object storage as a single put. run() checks the address, the keys and a
 * pending cancel, then builds the request and reads the file, and only then calls the client. The
 * first failure ends the run: address and key problems are reported as Connect, everything later
 * as PutFile. Disconnect is never reported as the failed step.
 */
#include "S3Uploader.h"

#include "ProtocolText.h"

#include <QFile>
#include <QFileInfo>

S3Uploader::S3Uploader(const FtpLimits &limits)
    : m_client(limits)
{ }

FtpUploadOutcome S3Uploader::run(
    const FtpUploadRequest &request, const AbortCheck &aborted, const SentCallback &sent)
{
    using Step = FtpUploadOutcome::Step;
    const S3Endpoint::Parsed parsed = S3Endpoint::parse(request.hostName);
    if (!parsed.endpoint)
        return {Step::Connect, FtpResult::failure(parsed.error), {}};
    if (request.userName.isEmpty() || request.userPassword.isEmpty())
        return {Step::Connect,
            FtpResult::failure(QStringLiteral("%1 needs the access key as the user and the "
                                              "secret key as the password")
                                   .arg(parsed.endpoint->displayName())),
            {}};
    if (const QString problem = keysProblem(request); !problem.isEmpty())
        return {Step::Connect, FtpResult::failure(problem), {}};
    // Two sources can cancel: the caller's optional callback and the client's own abort state.
    // Checking here spares reading a file that will not be sent.
    if ((aborted && aborted()) || m_client.aborted())
        return {Step::PutFile, FtpResult::failure(QStringLiteral("Upload cancelled")), {}};
    const S3PutRequest::Made made = S3PutRequest::make(request.remoteDirectory, request.remoteFile);
    if (!made.request)
        return {Step::PutFile, FtpResult::failure(made.error), {}};
    S3Client::Object object{
        *made.request, {}, request.remoteFile, request.cacheSeconds, request.publicRead};
    if (FtpResult read = readObject(request, object); !read.ok())
        return {Step::PutFile, read, {}};
    const FtpResult stored
        = m_client.put(*parsed.endpoint, request.userName, request.userPassword, object);
    // Returning here keeps the sent callback for uploads that were really stored.
    if (!stored.ok())
        return {Step::PutFile, stored, {}};
    if (sent)
        sent();
    return {};
}

// The access key goes into the Authorization header. The secret key is never sent, but it
// follows the same rule as every password, so a pasted line break is caught at once.
QString S3Uploader::keysProblem(const FtpUploadRequest &request)
{
    // The access key is checked first, so when both keys are bad only its problem is reported. The
    // message names the key but does not quote it.
    const QString access
        = ProtocolText::problem(request.userName, QStringLiteral("The access key"));
    return access.isEmpty()
        ? ProtocolText::problem(request.userPassword, QStringLiteral("The secret key"))
        : access;
}

// The whole file is signed, so it is read before anything is sent.
FtpResult S3Uploader::readObject(const FtpUploadRequest &request, S3Client::Object &object)
{
    QFile file(request.localFile);
    if (file.open(QIODevice::ReadOnly)) {
        object.body = file.readAll();
        // readAll() can return part of the data when reading fails, so the error state decides,
        // not the size; an empty file is therefore accepted. Open and read failures both fall
        // through to the message below.
        if (file.error() == QFileDevice::NoError)
            return FtpResult::success();
    }
    return FtpResult::failure(QStringLiteral("Cannot read %1: %2")
                                  .arg(QFileInfo(file).absoluteFilePath(), file.errorString()));
}
