#pragma once

#include <QProcess>
#include <QTemporaryDir>

// A throwaway OpenSSH server on 127.0.0.1 for one test: its own host key and config, key
// login for the current user, SFTP starting in home(). Needs root (sshd insists) and
// openssh-server; usable() says why not when it cannot run.
class SshServerProcess
{
public:
    // OpenSSH's SFTP as it comes, or with posix-rename@openssh.com denied (sftp-server -P),
    // which it then leaves out of the extensions it offers.
    enum class Sftp { OpenSsh, WithoutPosixRename };

    explicit SshServerProcess(Sftp sftp = Sftp::OpenSsh);
    ~SshServerProcess();

    bool isRunning() const { return m_ready && m_process.state() == QProcess::Running; }
    QString failure() const;
    QString address() const; // "127.0.0.1:<port>"
    int port() const { return m_port; }
    qint64 pid() const { return m_process.processId(); }
    QString home() const { return m_dir.filePath(QStringLiteral("home")); }
    QString clientKey() const { return m_dir.filePath(QStringLiteral("client_key")); }
    QString userName() const;
    // known_hosts lines trusting this server, or another key under its name.
    QByteArray knownHostsLine() const;
    QByteArray otherKnownHostsLine() const;
    QByteArray rsaKnownHostsLine() const; // its second host key, an RSA one
    QString otherKey() const { return m_dir.filePath(QStringLiteral("other_key")); } // not let in

    static QString whyUnusable(); // empty when sshd can be started here

private:
    bool prepare();
    QString sftpSubsystem() const;
    bool start();
    QByteArray knownHostsLineFor(const QString &publicKeyFile) const;

    Sftp m_sftp;
    QTemporaryDir m_dir;
    QProcess m_process;
    int m_port = 0;
    bool m_ready = false;
    QString m_failure;
};
