#pragma once

#include "publish/UploadOutcome.h"
#include "publish/UploadRequest.h"

#include <functional>

class FtpClient;

// One upload of the picture over FTP, FTPS or SFTP: Connect, the folder and the two names,
// PutFile (which sends under a temporary name and renames), then Disconnect.
namespace FtpUploadSequence {

// Called once PutFile has succeeded, before Disconnect: the picture is on the server.
using SentCallback = std::function<void()>;
// Asked between the steps; true stops the upload before the next one.
using AbortCheck = std::function<bool()>;

UploadOutcome run(FtpClient &client, const UploadRequest &request, const AbortCheck &aborted = {},
    const SentCallback &sent = {});

} // namespace FtpUploadSequence
