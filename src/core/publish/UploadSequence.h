#pragma once

#include "FtpUploadOutcome.h"
#include "FtpUploadRequest.h"

#include <functional>

class FtpClient;

// One upload of the picture: Connect, the folder and the two names, PutFile (which sends
// under a temporary name and renames), then Disconnect. The window runs it on a worker
// thread, the headless command in line; both report with the texts below. run() is part of
// the upload library; the texts are everybody's.
namespace UploadSequence {

// Called once PutFile has succeeded, before Disconnect: the picture is on the server.
using SentCallback = std::function<void()>;
// Asked between the steps; true stops the upload before the next one.
using AbortCheck = std::function<bool()>;

FtpUploadOutcome run(FtpClient &client, const FtpUploadRequest &request,
    const AbortCheck &aborted = {}, const SentCallback &sent = {});

inline QString disabledLine()
{
    return QStringLiteral("Image/HTML files not sent (FTP disabled)");
}
inline QString sendingLine()
{
    return QStringLiteral("Sending captured image to server ...");
}
inline QString sentLine()
{
    return QStringLiteral("Captured image sent to server!");
}
inline QString failedText()
{
    return QStringLiteral("Could not transfer the image to the server!");
}

} // namespace UploadSequence
