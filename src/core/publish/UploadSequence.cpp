/*
 * Drives a client through login, transfer and logout, stopping at the first failure and reporting
 * that step with the notes gathered so far.
 */
#include "UploadSequence.h"

#include "FtpClient.h"

namespace UploadSequence {

FtpUploadOutcome run(FtpClient &client, const FtpUploadRequest &request, const AbortCheck &aborted,
    const SentCallback &sent)
{
    using Step = FtpUploadOutcome::Step;
    client.HostName(request.hostName);
    client.UserName(request.userName);
    client.UserPassword(request.userPassword);
    FtpResult connected = client.Connect();
    const QStringList loginNotes = connected.notes;
    if (!connected.ok())
        return {Step::Connect, connected, loginNotes};
    // A cancel here is reported as a failed PutFile. The connection is left open, and the client's
    // next Connect() drops it.
    if (aborted && aborted())
        return {Step::PutFile, FtpResult::failure(QStringLiteral("Upload cancelled")), loginNotes};
    client.RemoteDirectory(request.remoteDirectory);
    client.LocalFile(request.localFile);
    client.RemoteFile(request.remoteFile);
    FtpResult put = client.PutFile();
    const QStringList notes = loginNotes + put.notes;
    if (!put.ok())
        return {Step::PutFile, put, notes};
    // Called before the logout, which may still fail although the picture has arrived.
    if (sent)
        sent();
    if (FtpResult result = client.Disconnect(); !result.ok())
        return {Step::Disconnect, result, notes};
    return {std::nullopt, {}, notes};
}

} // namespace UploadSequence
