#pragma once

#include <QList>
#include <QString>

// One way of logging in to an SSH server. They are tried one at a time, in the order OpenSSH
// tries them, so that a stale stored password is not sent (and logged as a failed password
// by the server) while the agent or a key would have let the user in.
struct SshLoginMethod
{
    enum class Kind { Agent, KeyFile, Password };

    Kind kind = Kind::Password;
    QString keyFile; // for KeyFile

    // For messages: which key, never the key itself.
    QString describe() const;
    bool operator==(const SshLoginMethod &other) const
    {
        return kind == other.kind && keyFile == other.keyFile;
    }

    // The SSH agent when one runs, then the given key file or else ~/.ssh/id_ed25519,
    // id_ecdsa and id_rsa where they exist, then the password.
    static QList<SshLoginMethod> candidates(const QString &keyFile);
};
