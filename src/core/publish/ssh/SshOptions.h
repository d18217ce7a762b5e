#pragma once

#include <QString>

// Where SFTP finds what it trusts and what it logs in with. Empty texts mean what OpenSSH
// uses; tests pass their own files.
struct SshOptions
{
    // SSH host keys the user trusts; empty means ~/.ssh/known_hosts.
    QString knownHostsFile;
    // Private key tried after the SSH agent and before the password; empty means
    // ~/.ssh/id_ed25519, id_ecdsa and id_rsa, where present.
    QString privateKeyFile;

    QString knownHostsPath() const;
};
