#pragma once

#include <QByteArray>
#include <QStringList>

// What a known_hosts file says about one server. libcurl (and libssh2 1.10 beneath it) asks the
// server only for the key type of the first line it finds for that server; when that is an
// ssh-rsa line, which OpenSSH 9 no longer signs with, the connection fails although a good
// ed25519 line may follow. So the lines are put strongest first before libssh2 reads them.
class SshKnownHosts
{
public:
    SshKnownHosts(const QByteArray &content, const QString &host, int port);

    // Key types listed for the server, strongest first, as SSH names them ("ssh-ed25519").
    QStringList keyTypes() const { return m_keyTypes; }
    // The same file with the server's lines moved to the top, strongest first.
    QByteArray strongestFirst() const;

    // How known_hosts names a server: "host", or "[host]:port" off port 22.
    static QString hostPattern(const QString &host, int port);

private:
    static int strength(const QByteArray &keyType);
    bool namesServer(const QByteArray &line) const;

    QList<QByteArray> m_lines;
    QByteArray m_pattern;
    QList<QByteArray> m_serverLines; // sorted strongest first
    QStringList m_keyTypes;
};
