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
    if (FtpResult result = client.Connect(); !result.ok())
        return {Step::Connect, result};
    if (aborted && aborted())
        return {Step::PutFile, FtpResult::failure(QStringLiteral("Upload cancelled"))};
    client.RemoteDirectory(request.remoteDirectory);
    client.LocalFile(request.localFile);
    client.RemoteFile(request.remoteFile);
    if (FtpResult result = client.PutFile(); !result.ok())
        return {Step::PutFile, result};
    if (sent)
        sent();
    if (FtpResult result = client.Disconnect(); !result.ok())
        return {Step::Disconnect, result};
    return {};
}

} // namespace UploadSequence
