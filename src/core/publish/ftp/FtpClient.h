#pragma once

#include "publish/AbortFlag.h"
#include "publish/ServerAddress.h"
#include "publish/TransferLimits.h"
#include "publish/TransferResult.h"
#include "publish/ssh/SftpPosixRename.h"
#include "publish/ssh/SshLoginMethod.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <memory>
#include <optional>

class CurlSession;
class QFile;
class QTemporaryFile;
class RemoteTarget;

// The window's FTP component: set the properties, then Connect, PutFile, Disconnect. Plain
// FTP, FTP with explicit TLS ("ftps://host") or SFTP ("sftp://host"), chosen by the server
// text. Connect logs in and keeps that connection for PutFile. Each operation blocks until
// done or until the limits give up, so the window runs it off its own thread (UploadJob).
class FtpClient
{
public:
    explicit FtpClient(TransferLimits limits = {});
    ~FtpClient();

    void HostName(const QString &text) { m_hostName = text; }
    void UserName(const QString &text) { m_userName = text; }
    void UserPassword(const QString &text) { m_password = text; }
    TransferResult Connect();

    void RemoteDirectory(const QString &text) { m_remoteDirectory = text; }
    void LocalFile(const QString &text) { m_localFile = text; }
    void RemoteFile(const QString &text) { m_remoteFile = text; }
    TransferResult PutFile();

    TransferResult Disconnect();

    bool isConnected() const { return m_session != nullptr; }
    // May be called from any thread: the running operation fails soon after, and so does
    // every later one until resetAbort().
    void abort() { m_abort.raise(); }
    void resetAbort() { m_abort.reset(); }
    // A flag raised elsewhere (a signal handler) that aborts like abort(); it must outlive
    // the client.
    void abortWhen(const std::atomic_bool *flag) { m_abort.watch(flag); }

private:
    TransferResult logIn(const SshLoginMethod *method); // null for FTP
    TransferResult logInOverSsh();
    void configure(CurlSession &session, const SshLoginMethod *method);
    void configureTls(CurlSession &session) const;
    void configureSsh(CurlSession &session, const SshLoginMethod &method);
    QString knownHostsForLibcurl();
    QString url(const QString &path) const;
    TransferResult upload(const RemoteTarget &target, QFile &file);
    bool refusedOnlyBecauseItExists(const RemoteTarget &target);
    bool exists(const RemoteTarget &target, const QString &name);
    TransferResult replace(const RemoteTarget &target);
    QString gapNote(const QString &whyNotAtomic) const;
    QStringList permissionsNote(const RemoteTarget &target);
    SftpPosixRename::Login sshLogin() const;
    void removeTemporary(const RemoteTarget &target);
    TransferResult explained(TransferResult result) const;
    bool aborted() const { return m_abort.raised(); }
    static TransferResult cancelled();

    friend struct FtpClientCallbacks;

    TransferLimits m_limits;
    QString m_hostName;
    QString m_userName;
    QString m_password;
    QString m_remoteDirectory;
    QString m_localFile;
    QString m_remoteFile;
    std::optional<ServerAddress> m_server;
    std::unique_ptr<CurlSession> m_session;
    std::optional<SshLoginMethod> m_sshLogin; // the way in that worked last
    std::unique_ptr<QTemporaryFile> m_knownHostsCopy;
    int m_hostKeyMatch = -1; // curl_khmatch of the last SSH login, -1 before one
    AbortFlag m_abort;
    bool m_cleaningUp = false; // the clean-up after an abort is not itself aborted
    QString m_gapNotedFor; // the server whose replace gap the user has been told of
    QString m_permissionsNotedFor; // the server whose refused SITE CHMOD was reported
};
