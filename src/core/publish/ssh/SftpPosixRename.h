#pragma once

#include "SshLoginMethod.h"
#include "publish/ServerAddress.h"

#include <QString>

#include <chrono>

// Replaces a file in one step on an SFTP server that offers OpenSSH's
// "posix-rename@openssh.com" extension. SFTP protocol 3, which OpenSSH speaks, refuses a
// plain rename onto an existing file, and the libcurl/libssh2 of Debian 12 can send nothing
// else; deleting first would leave visitors without a picture for a moment, every upload.
// So this logs in on its own SSH connection (same known_hosts, key and password as the
// upload) and sends the extension itself.
class SftpPosixRename
{
public:
    struct Login
    {
        ServerAddress server;
        QString user;
        QString password;
        SshLoginMethod method; // the one that let the upload in
        QString knownHostsFile;
        std::chrono::milliseconds connectTimeout{15000};
        std::chrono::milliseconds replyTimeout{30000};
    };

    enum class Outcome {
        Renamed,
        Unsupported, // no such extension, or no login for this client: the caller may fall back
        Failed, // unreachable now, or the rename refused: the caller must not fall back
    };
    struct Result
    {
        Outcome outcome = Outcome::Unsupported;
        QString reason; // why not, for the caller's message
    };

    // Paths as the server takes them: absolute, or relative to the login folder.
    static Result rename(const Login &login, const QString &from, const QString &to);
};
