#include "FtpClient.h"

#include "RemoteTarget.h"
#include "publish/CurlSession.h"
#include "publish/ProtocolText.h"
#include "publish/ssh/SftpPosixRename.h"
#include "publish/ssh/SshKnownHosts.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryFile>

// libcurl calls back into the client through these.
struct FtpClientCallbacks
{
    static int onHostKey(
        CURL *, const curl_khkey *, const curl_khkey *, curl_khmatch match, void *client)
    {
        static_cast<FtpClient *>(client)->m_hostKeyMatch = match;
        return match == CURLKHMATCH_OK ? CURLKHSTAT_FINE : CURLKHSTAT_REJECT;
    }

    static int onProgress(void *client, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
    {
        const auto *self = static_cast<FtpClient *>(client);
        return self->aborted() && !self->m_cleaningUp ? 1 : 0;
    }

    static size_t onRead(char *buffer, size_t size, size_t count, void *file)
    {
        const qint64 read = static_cast<QFile *>(file)->read(buffer, qint64(size * count));
        return read < 0 ? CURL_READFUNC_ABORT : size_t(read);
    }
};

namespace {

// Only the key types libssh2 1.10 can check against OpenSSH 9: it cannot verify ssh-rsa
// with the SHA-2 signatures that OpenSSH now insists on.
QString sshKeyscanCommand(const ServerAddress &server, const QString &knownHosts)
{
    const QString port = server.effectivePort() == 22
        ? QString()
        : QStringLiteral("-p %1 ").arg(server.effectivePort());
    QString host = server.host;
    host.remove(u'[').remove(u']');
    return QStringLiteral("ssh-keyscan -t ed25519,ecdsa %1%2 >> %3").arg(port, host, knownHosts);
}

QString sshKeygenRemoveCommand(const ServerAddress &server, const QString &knownHosts)
{
    const QString pattern = SshKnownHosts::hostPattern(server.host, server.effectivePort());
    const QString quoted = pattern.startsWith(u'[') ? u'\'' + pattern + u'\'' : pattern;
    return QStringLiteral("ssh-keygen -R %1 -f %2").arg(quoted, knownHosts);
}

QString hostKeyAdvice(const ServerAddress &server, int match, const QString &knownHosts)
{
    const QString add = sshKeyscanCommand(server, knownHosts);
    if (match == CURLKHMATCH_MISMATCH)
        return QStringLiteral("The SSH host key of %1 has changed since it was trusted in %2. "
                              "If the server really got a new key, remove the old one with: %3 "
                              "and add the new one with: %4")
            .arg(server.host, knownHosts, sshKeygenRemoveCommand(server, knownHosts), add);
    return QStringLiteral("The SSH host key of %1 is not in %2, so the server cannot be "
                          "trusted yet. Check the key's fingerprint with the server's owner, "
                          "then trust it with: %3")
        .arg(server.host, knownHosts, add);
}

// How servers word a refused clear-text login: "Non-anonymous sessions must use encryption.",
// "SSL/TLS required on the control channel", "Sorry, cleartext sessions ... are not accepted".
bool wantsTls(const QString &serverText)
{
    static const QRegularExpression words(QStringLiteral("\\b(TLS|SSL|encrypt\\w*|cleartext)\\b"),
        QRegularExpression::CaseInsensitiveOption);
    return words.match(serverText).hasMatch();
}

// The user and password go into the USER and PASS lines of FTP; for SFTP the same rule keeps
// the two protocols alike.
QString loginProblem(const QString &user, const QString &password)
{
    const QString userProblem = ProtocolText::problem(user, QStringLiteral("The user name"));
    return userProblem.isEmpty() ? ProtocolText::problem(password, QStringLiteral("The password"))
                                 : userProblem;
}

} // namespace

FtpClient::FtpClient(TransferLimits limits)
    : m_limits(std::move(limits))
{ }

FtpClient::~FtpClient() = default;

TransferResult FtpClient::Connect()
{
    m_session.reset(); // a connection left open by a failed upload goes first
    if (aborted())
        return cancelled();
    const ServerAddress::Parsed parsed = ServerAddress::parse(m_hostName);
    if (!parsed.address)
        return TransferResult::failure(parsed.error);
    if (const QString problem = loginProblem(m_userName, m_password); !problem.isEmpty())
        return TransferResult::failure(problem);
    m_server = parsed.address;
    if (m_server->protocol == ServerAddress::Protocol::Sftp)
        return logInOverSsh();
    return logIn(nullptr);
}

TransferResult FtpClient::logIn(const SshLoginMethod *method)
{
    auto session = std::make_unique<CurlSession>();
    if (!session->isValid())
        return TransferResult::failure(QStringLiteral("libcurl could not start a session"));
    configure(*session, method);
    // Asking for nothing but the login folder makes libcurl log in and stop there.
    session->setText(CURLOPT_URL, url(method ? QStringLiteral("/~/") : QStringLiteral("/")));
    session->set(CURLOPT_NOBODY, 1L);
    m_hostKeyMatch = -1;
    const QString what
        = QStringLiteral("Cannot log in to %1 as \"%2\"").arg(m_server->displayName(), m_userName);
    TransferResult result = explained(session->perform(what, m_password));
    if (result.ok())
        m_session = std::move(session);
    return result;
}

// One way at a time, each on a connection of its own, as libcurl would otherwise send the
// password before asking the agent. The way that worked last time goes first, so a steady
// set-up costs a single login.
TransferResult FtpClient::logInOverSsh()
{
    QList<SshLoginMethod> methods = SshLoginMethod::candidates(m_limits.ssh.privateKeyFile);
    if (m_sshLogin && methods.contains(*m_sshLogin))
        methods.move(methods.indexOf(*m_sshLogin), 0);
    QStringList tried;
    for (const SshLoginMethod &method : std::as_const(methods)) {
        TransferResult result = logIn(&method);
        tried << method.describe();
        if (result.ok()) {
            if (!m_sshLogin || !(*m_sshLogin == method))
                result.notes << QStringLiteral("Logged in to %1 as \"%2\" with %3")
                                    .arg(m_server->displayName(), m_userName, method.describe());
            m_sshLogin = method;
            return result;
        }
        if (result.curlCode != CURLE_LOGIN_DENIED || aborted() || &method == &methods.last()) {
            if (result.curlCode == CURLE_LOGIN_DENIED)
                result.error += QStringLiteral(" Tried %1.").arg(tried.join(QStringLiteral(", ")));
            return result;
        }
    }
    return TransferResult::failure(
        QStringLiteral("No way to log in")); // candidates() is never empty
}

TransferResult FtpClient::PutFile()
{
    if (!m_session)
        return TransferResult::failure(QStringLiteral("Not connected to a server"));
    if (aborted())
        return cancelled();
    const RemoteTarget::Made made
        = RemoteTarget::make(m_server->protocol, m_remoteDirectory, m_remoteFile);
    if (!made.target)
        return TransferResult::failure(made.error);
    QFile file(m_localFile);
    if (!file.open(QIODevice::ReadOnly))
        return TransferResult::failure(
            QStringLiteral("Cannot read %1: %2")
                .arg(QFileInfo(file).absoluteFilePath(), file.errorString()));
    TransferResult result = upload(*made.target, file);
    const QStringList notes = permissionsNote(*made.target);
    if (result.curlCode == CURLE_QUOTE_ERROR && refusedOnlyBecauseItExists(*made.target))
        result = replace(*made.target);
    if (!result.ok())
        removeTemporary(*made.target);
    result.notes = notes + result.notes;
    return result;
}

TransferResult FtpClient::Disconnect()
{
    m_session.reset();
    return TransferResult::success();
}

void FtpClient::configure(CurlSession &session, const SshLoginMethod *method)
{
    session.setText(CURLOPT_USERNAME, m_userName);
    session.setText(CURLOPT_PASSWORD, m_password);
    session.set(CURLOPT_CONNECTTIMEOUT, long(m_limits.connectTimeout.count()));
    session.set(CURLOPT_LOW_SPEED_LIMIT, 1L);
    session.set(CURLOPT_LOW_SPEED_TIME, long(m_limits.stallTimeout.count()));
    // A server that stops answering commands is as stuck as a stalled transfer.
    session.set(CURLOPT_SERVER_RESPONSE_TIMEOUT, long(m_limits.stallTimeout.count()));
    session.set(CURLOPT_NOPROGRESS, 0L);
    session.set(CURLOPT_XFERINFOFUNCTION, &FtpClientCallbacks::onProgress);
    session.set(CURLOPT_XFERINFODATA, this);
    session.set(CURLOPT_FTP_FILEMETHOD, long(CURLFTPMETHOD_SINGLECWD));
    if (m_server->protocol == ServerAddress::Protocol::ExplicitFtps)
        configureTls(session);
    if (method)
        configureSsh(session, *method);
}

void FtpClient::configureTls(CurlSession &session) const
{
    session.set(CURLOPT_USE_SSL, long(CURLUSESSL_ALL));
    session.verifyPeer();
}

void FtpClient::configureSsh(CurlSession &session, const SshLoginMethod &method)
{
    using Kind = SshLoginMethod::Kind;
    const long types = method.kind == Kind::Agent ? CURLSSH_AUTH_AGENT
        : method.kind == Kind::KeyFile            ? CURLSSH_AUTH_PUBLICKEY
                                                  : CURLSSH_AUTH_PASSWORD | CURLSSH_AUTH_KEYBOARD;
    session.set(CURLOPT_SSH_AUTH_TYPES, types);
    if (method.kind == Kind::KeyFile)
        session.setText(CURLOPT_SSH_PRIVATE_KEYFILE, method.keyFile);
    session.setText(CURLOPT_SSH_KNOWNHOSTS, knownHostsForLibcurl());
    session.set(CURLOPT_SSH_KEYFUNCTION, &FtpClientCallbacks::onHostKey);
    session.set(CURLOPT_SSH_KEYDATA, this);
}

// libcurl asks the server only for the key type of the first known_hosts line naming it: a
// private copy with the strongest line first. The user's file is never written.
QString FtpClient::knownHostsForLibcurl()
{
    QFile original(m_limits.ssh.knownHostsPath());
    if (!original.open(QIODevice::ReadOnly))
        return original.fileName(); // the host key check then explains what is missing
    const SshKnownHosts known(original.readAll(), m_server->host, m_server->effectivePort());
    m_knownHostsCopy = std::make_unique<QTemporaryFile>();
    if (!m_knownHostsCopy->open() || m_knownHostsCopy->write(known.strongestFirst()) < 0
        || !m_knownHostsCopy->flush())
        return original.fileName();
    return m_knownHostsCopy->fileName();
}

QString FtpClient::url(const QString &path) const
{
    return m_server->urlScheme() + QStringLiteral("://") + m_server->urlAuthority() + path;
}

TransferResult FtpClient::upload(const RemoteTarget &target, QFile &file)
{
    m_session->setText(CURLOPT_URL, url(target.fileUrlPath(target.tempName())));
    m_session->set(CURLOPT_NOBODY, 0L);
    m_session->set(CURLOPT_UPLOAD, 1L);
    m_session->set(CURLOPT_READFUNCTION, &FtpClientCallbacks::onRead);
    m_session->set(CURLOPT_READDATA, static_cast<void *>(&file));
    m_session->set(CURLOPT_INFILESIZE_LARGE, curl_off_t(file.size()));
    m_session->setCommands(CURLOPT_POSTQUOTE, target.publishCommands());
    const QString what = QStringLiteral("Cannot upload %1 to %2 on %3")
                             .arg(m_localFile, target.finalName(), m_server->displayName());
    const TransferResult result = explained(m_session->perform(what, m_password));
    m_session->set(CURLOPT_UPLOAD, 0L);
    return result;
}

// Some servers refuse to rename onto an existing file. Only then may the published picture be
// deleted to make room: a server that refuses the rename itself (RNFR) would refuse it again
// after the delete and leave the site without a picture, every cycle.
bool FtpClient::refusedOnlyBecauseItExists(const RemoteTarget &target)
{
    if (aborted())
        return false;
    if (m_server->protocol != ServerAddress::Protocol::Sftp) {
        if (m_session->lastCommand() != QLatin1String("RNTO"))
            return false; // the upload or RNFR failed: the temporary file is not renamable
    } else if (!exists(target, target.tempName())) {
        return false;
    }
    return exists(target, target.finalName());
}

// A plain file of that name: libcurl asks for its size, which a folder does not have.
bool FtpClient::exists(const RemoteTarget &target, const QString &name)
{
    m_session->setText(CURLOPT_URL, url(target.fileUrlPath(name)));
    m_session->set(CURLOPT_NOBODY, 1L);
    m_session->setCommands(CURLOPT_POSTQUOTE, {});
    return m_session->perform(QString(), m_password).ok();
}

// An OpenSSH server replaces the picture in one step through its own extension. Elsewhere
// the old picture is deleted, then the new one renamed, back to back so the gap stays short;
// a visitor may still find no picture in that moment.
TransferResult FtpClient::replace(const RemoteTarget &target)
{
    QString whyNotAtomic;
    if (m_server->protocol == ServerAddress::Protocol::Sftp) {
        const SftpPosixRename::Result atomic = SftpPosixRename::rename(
            sshLogin(), target.sftpPath(target.tempName()), target.sftpPath(target.finalName()));
        if (atomic.outcome == SftpPosixRename::Outcome::Renamed)
            return TransferResult::success();
        if (atomic.outcome == SftpPosixRename::Outcome::Failed)
            return TransferResult::failure(
                QStringLiteral("Cannot replace %1 on %2 with the uploaded "
                               "copy: %3")
                    .arg(target.finalName(), m_server->displayName(), atomic.reason));
        whyNotAtomic = atomic.reason;
    }
    m_session->setText(CURLOPT_URL, url(target.folderUrlPath()));
    m_session->set(CURLOPT_NOBODY, 1L);
    m_session->setCommands(CURLOPT_POSTQUOTE, target.replaceCommands());
    const QString what = QStringLiteral("Cannot replace %1 on %2 with the uploaded copy")
                             .arg(target.finalName(), m_server->displayName());
    TransferResult result = m_session->perform(what, m_password);
    if (result.ok() && m_gapNotedFor != m_server->displayName()) {
        m_gapNotedFor = m_server->displayName();
        result.notes << gapNote(whyNotAtomic);
    }
    return result;
}

// Said once: the user can only act on it on the server, and it happens at every upload.
QString FtpClient::gapNote(const QString &whyNotAtomic) const
{
    const QString setting = m_server->protocol == ServerAddress::Protocol::Sftp
        ? QStringLiteral("an SFTP server that offers posix-rename@openssh.com (OpenSSH, "
                         "proftpd's mod_sftp) replaces it in one step")
        : QStringLiteral("let the server overwrite files (proftpd: AllowOverwrite on)");
    return QStringLiteral("%1 will not rename the new picture over the old one%2, so the old "
                          "one is deleted first and a visitor may briefly find no picture. To "
                          "close that gap, %3.")
        .arg(m_server->displayName(),
            whyNotAtomic.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(whyNotAtomic),
            setting);
}

// Only FTP servers answer the quote commands in words; an SFTP refusal goes unseen.
QStringList FtpClient::permissionsNote(const RemoteTarget &target)
{
    if (m_server->protocol == ServerAddress::Protocol::Sftp
        || m_permissionsNotedFor == m_server->displayName())
        return {};
    const QString reply = m_session->replyTo(target.chmodCommand());
    if (reply.isEmpty() || reply.front() < u'4')
        return {};
    m_permissionsNotedFor = m_server->displayName();
    return {QStringLiteral("%1 did not make the picture readable to all (%2: \"%3\"). If the "
                           "web site cannot show it, allow SITE CHMOD on the server or give it "
                           "a umask of 022 (vsftpd: local_umask=022).")
                .arg(m_server->displayName(), target.chmodCommand(), reply)};
}

// Best effort after a failure, and bounded by a few seconds, connecting again included: the
// server may be the reason it failed, and a failed attempt should cost not much more than the
// stall limit. After an abort, which wants to be quick, it gets half a second. A copy it
// leaves is overwritten by the next upload, which uses the same temporary name.
void FtpClient::removeTemporary(const RemoteTarget &target)
{
    const bool quick = aborted();
    m_cleaningUp = true;
    m_session->setText(CURLOPT_URL, url(target.folderUrlPath()));
    m_session->set(CURLOPT_NOBODY, 1L);
    m_session->setCommands(CURLOPT_POSTQUOTE, target.removeTempCommands());
    m_session->set(CURLOPT_TIMEOUT_MS, quick ? 500L : long(m_limits.cleanupTimeout.count()));
    m_session->perform(QString(), m_password);
    m_session->set(CURLOPT_TIMEOUT_MS, 0L);
    m_cleaningUp = false;
}

SftpPosixRename::Login FtpClient::sshLogin() const
{
    return {*m_server, m_userName, m_password, m_sshLogin.value_or(SshLoginMethod()),
        m_limits.ssh.knownHostsPath(), m_limits.connectTimeout, m_limits.stallTimeout};
}

TransferResult FtpClient::cancelled()
{
    return TransferResult::failure(QStringLiteral("Upload cancelled"), CURLE_ABORTED_BY_CALLBACK);
}

TransferResult FtpClient::explained(TransferResult result) const
{
    if (result.ok())
        return result;
    if (m_server->protocol == ServerAddress::Protocol::Ftp && wantsTls(result.serverText))
        result.error += QStringLiteral(" The server wants an encrypted connection: write the "
                                       "server as ftps://%1 to use FTP over TLS.")
                            .arg(m_server->urlAuthority());
    if (m_hostKeyMatch < 0 || m_hostKeyMatch == CURLKHMATCH_OK)
        return result;
    result.error = hostKeyAdvice(*m_server, m_hostKeyMatch, m_limits.ssh.knownHostsPath())
        + QStringLiteral(" (") + result.error + u')';
    return result;
}
