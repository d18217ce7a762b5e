#pragma once

#include "publish/ServerAddress.h"

#include <QString>
#include <QStringList>

#include <optional>

// Where an upload goes on the server and the commands that put it in place. The folder is
// used as a CWD would use it ("/folder/" from the server's root, "cam" from the login
// folder); the file is first stored under a temporary name beside the final one and
// renamed over it, so a visitor never sees half a picture.
class RemoteTarget
{
public:
    struct Made;
    static Made make(
        ServerAddress::Protocol protocol, const QString &folder, const QString &remoteFile);

    QString finalName() const { return m_finalName; }
    QString tempName() const { return m_tempName; }

    QString fileUrlPath(const QString &name) const; // URL path, percent-encoded
    // The path an SFTP server takes for a file beside the final one: absolute, or relative to
    // the login folder.
    QString sftpPath(const QString &name) const;
    QString folderUrlPath() const;

    QStringList renameCommands() const; // temporary → final
    QStringList publishCommands() const; // the copy made readable to all, then the rename
    QString chmodCommand() const; // as the server receives it, without the "may fail" mark
    QStringList replaceCommands() const; // for servers that will not rename over a file
    QStringList removeTempCommands() const; // best effort, never fails

private:
    QString quotePath(const QString &name) const;
    QString rename() const;
    QString remove(const QString &name, bool mayFail) const;
    bool isSftp() const { return m_protocol == ServerAddress::Protocol::Sftp; }

    ServerAddress::Protocol m_protocol = ServerAddress::Protocol::Ftp;
    QString m_folder; // "" for the login folder, "/" for the root, no trailing slash otherwise
    QString m_finalName;
    QString m_tempName;
};

struct RemoteTarget::Made
{
    std::optional<RemoteTarget> target;
    QString error;
};
