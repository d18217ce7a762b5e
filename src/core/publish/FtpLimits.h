#pragma once

#include <QString>

#include <chrono>

// How long the FTP client waits and where it finds what it trusts. The defaults are what a
// user gets; tests pass short limits and their own files.
struct FtpLimits
{
    // Giving up on a server that does not answer, including its greeting and the login.
    std::chrono::seconds connectTimeout{15};
    // Giving up on a transfer or a command that makes no progress at all for this long.
    std::chrono::seconds stallTimeout{30};
    // The best-effort clean-up after a failed upload (removing the temporary copy). The
    // server may be why the upload failed, so this must not double the wait.
    std::chrono::milliseconds cleanupTimeout{3000};
    // SSH host keys the user trusts; empty means ~/.ssh/known_hosts.
    QString knownHostsFile;
    // Private key tried for SFTP after the SSH agent and before the password; empty means
    // ~/.ssh/id_ed25519, id_ecdsa and id_rsa, where present.
    QString sshPrivateKeyFile;

    QString knownHostsPath() const;
};
