/*
 * Runs one upload as a fixed chain in which the first step that fails ends the run and is named in
 * the outcome, together with the notes gathered so far.
 */
#include "FtpUploadSequence.h"

#include "FtpClient.h"

namespace FtpUploadSequence {

UploadOutcome run(FtpClient &client, const UploadRequest &request, const AbortCheck &aborted,
    const SentCallback &sent)
{
    using Step = UploadOutcome::Step;
    client.HostName(request.hostName);
    client.UserName(request.userName);
    client.UserPassword(request.userPassword);
    TransferResult connected = client.Connect();
    const QStringList loginNotes = connected.notes;
    if (!connected.ok())
        return {Step::Connect, connected, loginNotes};
    // A cancel seen here is reported as a PutFile failure, and Disconnect is not called on this
    // path.
    if (aborted && aborted())
        return {
            Step::PutFile, TransferResult::failure(QStringLiteral("Upload cancelled")), loginNotes};
    client.RemoteDirectory(request.remoteDirectory);
    client.LocalFile(request.localFile);
    client.RemoteFile(request.remoteFile);
    TransferResult put = client.PutFile();
    const QStringList notes = loginNotes + put.notes;
    if (!put.ok())
        return {Step::PutFile, put, notes};
    // A Disconnect that fails after this still yields a failed step, although sent has already
    // run.
    if (sent)
        sent();
    if (TransferResult result = client.Disconnect(); !result.ok())
        return {Step::Disconnect, result, notes};
    return {.notes = notes};
}

} // namespace FtpUploadSequence
