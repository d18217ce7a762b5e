#pragma once

#include "publish/ssh/SshOptions.h"

#include <chrono>

// How long an upload waits, whatever the protocol, and what SFTP trusts. The defaults are
// what a user gets; tests pass short limits and their own files.
struct TransferLimits
{
    // Giving up on a server that does not answer, including its greeting and the login.
    std::chrono::seconds connectTimeout{15};
    // Giving up on a transfer or a command that makes no progress at all for this long.
    std::chrono::seconds stallTimeout{30};
    // The best-effort clean-up after a failed upload (removing the temporary copy). The
    // server may be why the upload failed, so this must not double the wait.
    std::chrono::milliseconds cleanupTimeout{3000};
    SshOptions ssh;
};
