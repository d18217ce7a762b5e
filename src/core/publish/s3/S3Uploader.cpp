/*
 * Uploads one local file as a single S3 object and names the step at which an attempt failed.
 * run() first makes the checks that need no network (server text, keys, cancel, target name), then
 * loads the file into memory and hands it to the client for the transfer. Each check returns
 * early, so nothing is read or sent once one has failed. The client is a member, so it outlives a
 * single run and also holds the abort state that run() consults.
 */
#include "S3Uploader.h"

#include "publish/ProtocolText.h"

#include <QFile>
#include <QFileInfo>

S3Uploader::S3Uploader(const TransferLimits &limits)
    : m_client(limits)
{ }

UploadOutcome S3Uploader::run(
    const UploadRequest &request, const AbortCheck &aborted, const SentCallback &sent)
{
    using Step = UploadOutcome::Step;
    const S3Endpoint::Parsed parsed = S3Endpoint::parse(request.hostName);
    if (!parsed.endpoint)
        return {.failedStep = Step::Connect, .result = TransferResult::failure(parsed.error)};
    // Tested ahead of keysProblem(), so that an empty field gets the message saying which login
    // field takes which key.
    if (request.userName.isEmpty() || request.userPassword.isEmpty())
        return {.failedStep = Step::Connect,
            .result = TransferResult::failure(
                QStringLiteral("%1 needs the access key as the user and the secret key as the "
                               "password")
                    .arg(parsed.endpoint->displayName()))};
    if (const QString problem = keysProblem(request); !problem.isEmpty())
        return {.failedStep = Step::Connect, .result = TransferResult::failure(problem)};
    // Cancelling can come from the caller's callback, which may be empty, or from the client's own
    // abort state. Asking here spares a cancelled upload the reading of the file.
    if ((aborted && aborted()) || m_client.aborted())
        return {.failedStep = Step::PutFile,
            .result = TransferResult::failure(QStringLiteral("Upload cancelled"))};
    const S3PutRequest::Made made = S3PutRequest::make(request.remoteDirectory, request.remoteFile);
    if (!made.request)
        return {.failedStep = Step::PutFile, .result = TransferResult::failure(made.error)};
    S3Client::Object object{.target = *made.request,
        .fileName = request.remoteFile,
        .cacheSeconds = request.cacheSeconds,
        .publicRead = request.publicRead};
    if (TransferResult read = readObject(request, object); !read.ok())
        return {.failedStep = Step::PutFile, .result = read};
    const TransferResult stored
        = m_client.put(*parsed.endpoint, request.userName, request.userPassword, object);
    if (!stored.ok())
        return {.failedStep = Step::PutFile, .result = stored};
    // Reached only once the object is stored, so a failed upload never reports itself as sent.
    if (sent)
        sent();
    return {};
}

// The access key goes into the Authorization header. The secret key is never sent, but it
// follows the same rule as every password, so a pasted line break is caught at once.
QString S3Uploader::keysProblem(const UploadRequest &request)
{
    const QString access
        = ProtocolText::problem(request.userName, QStringLiteral("The access key"));
    return access.isEmpty()
        ? ProtocolText::problem(request.userPassword, QStringLiteral("The secret key"))
        : access;
}

// The whole file is signed, so it is read before anything is sent.
TransferResult S3Uploader::readObject(const UploadRequest &request, S3Client::Object &object)
{
    QFile file(request.localFile);
    if (file.open(QIODevice::ReadOnly)) {
        object.body = file.readAll();
        // readAll() hands back what it got even when reading breaks off midway; only the error
        // state tells a whole body from a cut one.
        if (file.error() == QFileDevice::NoError)
            return TransferResult::success();
    }
    return TransferResult::failure(
        QStringLiteral("Cannot read %1: %2")
            .arg(QFileInfo(file).absoluteFilePath(), file.errorString()));
}
