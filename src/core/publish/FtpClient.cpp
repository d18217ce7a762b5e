#include "FtpClient.h"

#include "CurlSession.h"
#include "RemoteTarget.h"
#include "SftpPosixRename.h"

#include <QFile>
#include <QFileInfo>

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

QString sshKeyscanCommand(const ServerAddress &server)
{
    const QString port = server.effectivePort() == 22
        ? QString()
        : QStringLiteral("-p %1 ").arg(server.effectivePort());
    QString host = server.host;
    host.remove(u'[').remove(u']');
    return QStringLiteral("ssh-keyscan %1%2 >> %3").arg(port, host);
}

QString hostKeyAdvice(const ServerAddress &server, int match, const QString &knownHosts)
{
    const QString add = sshKeyscanCommand(server).arg(knownHosts);
    if (match == CURLKHMATCH_MISMATCH)
        return QStringLiteral("The SSH host key of %1 has changed since it was trusted in %2. "
                              "If the server really got a new key, remove the old one with "
                              "ssh-keygen -R and add the new one with: %3")
            .arg(server.host, knownHosts, add);
    return QStringLiteral("The SSH host key of %1 is not in %2, so the server cannot be "
                          "trusted yet. Check the key's fingerprint with the server's owner, "
                          "then trust it with: %3")
        .arg(server.host, knownHosts, add);
}

} // namespace

FtpClient::FtpClient(FtpLimits limits)
    : m_limits(std::move(limits))
{ }

FtpClient::~FtpClient() = default;

FtpResult FtpClient::Connect()
{
    m_session.reset(); // a connection left open by a failed upload goes first
    if (aborted())
        return cancelled();
    const ServerAddress::Parsed parsed = ServerAddress::parse(m_hostName);
    if (!parsed.address)
        return FtpResult::failure(parsed.error);
    m_server = parsed.address;
    auto session = std::make_unique<CurlSession>();
    if (!session->isValid())
        return FtpResult::failure(QStringLiteral("libcurl could not start a session"));
    configure(*session);
    // Asking for nothing but the login folder makes libcurl log in and stop there.
    session->setText(CURLOPT_URL,
        url(m_server->protocol == ServerAddress::Protocol::Sftp ? QStringLiteral("/~/")
                                                                : QStringLiteral("/")));
    session->set(CURLOPT_NOBODY, 1L);
    m_hostKeyMatch = -1;
    const QString what
        = QStringLiteral("Cannot log in to %1 as \"%2\"").arg(m_server->displayName(), m_userName);
    const FtpResult result = explained(session->perform(what, m_password));
    if (result.ok())
        m_session = std::move(session);
    return result;
}

FtpResult FtpClient::PutFile()
{
    if (!m_session)
        return FtpResult::failure(QStringLiteral("Not connected to a server"));
    if (aborted())
        return cancelled();
    const RemoteTarget::Made made
        = RemoteTarget::make(m_server->protocol, m_remoteDirectory, m_remoteFile);
    if (!made.target)
        return FtpResult::failure(made.error);
    QFile file(m_localFile);
    if (!file.open(QIODevice::ReadOnly))
        return FtpResult::failure(QStringLiteral("Cannot read %1: %2")
                                      .arg(QFileInfo(file).absoluteFilePath(), file.errorString()));
    FtpResult result = upload(*made.target, file);
    if (result.curlCode == CURLE_QUOTE_ERROR && refusedOnlyBecauseItExists(*made.target))
        result = replace(*made.target);
    if (!result.ok())
        removeTemporary(*made.target);
    return result;
}

FtpResult FtpClient::Disconnect()
{
    m_session.reset();
    return FtpResult::success();
}

void FtpClient::configure(CurlSession &session)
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
    if (m_server->protocol == ServerAddress::Protocol::Sftp)
        configureSsh(session);
}

void FtpClient::configureTls(CurlSession &session) const
{
    session.set(CURLOPT_USE_SSL, long(CURLUSESSL_ALL));
    session.set(CURLOPT_SSL_VERIFYPEER, 1L);
    session.set(CURLOPT_SSL_VERIFYHOST, 2L);
    // libcurl has its own idea of the trust store; honour the variables OpenSSL users set.
    const QString bundle = qEnvironmentVariable("SSL_CERT_FILE");
    if (!bundle.isEmpty())
        session.setText(CURLOPT_CAINFO, bundle);
    const QString folder = qEnvironmentVariable("SSL_CERT_DIR");
    if (!folder.isEmpty())
        session.setText(CURLOPT_CAPATH, folder);
}

void FtpClient::configureSsh(CurlSession &session)
{
    session.set(CURLOPT_SSH_AUTH_TYPES,
        long(CURLSSH_AUTH_PUBLICKEY | CURLSSH_AUTH_PASSWORD | CURLSSH_AUTH_KEYBOARD
            | CURLSSH_AUTH_AGENT));
    session.setText(CURLOPT_SSH_KNOWNHOSTS, m_limits.knownHostsPath());
    session.set(CURLOPT_SSH_KEYFUNCTION, &FtpClientCallbacks::onHostKey);
    session.set(CURLOPT_SSH_KEYDATA, this);
    if (!m_limits.sshPrivateKeyFile.isEmpty())
        session.setText(CURLOPT_SSH_PRIVATE_KEYFILE, m_limits.sshPrivateKeyFile);
}

QString FtpClient::url(const QString &path) const
{
    return m_server->urlScheme() + QStringLiteral("://") + m_server->urlAuthority() + path;
}

FtpResult FtpClient::upload(const RemoteTarget &target, QFile &file)
{
    m_session->setText(CURLOPT_URL, url(target.fileUrlPath(target.tempName())));
    m_session->set(CURLOPT_NOBODY, 0L);
    m_session->set(CURLOPT_UPLOAD, 1L);
    m_session->set(CURLOPT_READFUNCTION, &FtpClientCallbacks::onRead);
    m_session->set(CURLOPT_READDATA, static_cast<void *>(&file));
    m_session->set(CURLOPT_INFILESIZE_LARGE, curl_off_t(file.size()));
    m_session->setCommands(CURLOPT_POSTQUOTE, target.renameCommands());
    const QString what = QStringLiteral("Cannot upload %1 to %2 on %3")
                             .arg(m_localFile, target.finalName(), m_server->displayName());
    const FtpResult result = explained(m_session->perform(what, m_password));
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
FtpResult FtpClient::replace(const RemoteTarget &target)
{
    if (m_server->protocol == ServerAddress::Protocol::Sftp) {
        const SftpPosixRename::Result atomic = SftpPosixRename::rename(
            sshLogin(), target.sftpPath(target.tempName()), target.sftpPath(target.finalName()));
        if (atomic.outcome == SftpPosixRename::Outcome::Renamed)
            return FtpResult::success();
        if (atomic.outcome == SftpPosixRename::Outcome::Failed)
            return FtpResult::failure(
                QStringLiteral("Cannot replace %1 on %2 with the uploaded "
                               "copy: %3")
                    .arg(target.finalName(), m_server->displayName(), atomic.reason));
    }
    m_session->setText(CURLOPT_URL, url(target.folderUrlPath()));
    m_session->set(CURLOPT_NOBODY, 1L);
    m_session->setCommands(CURLOPT_POSTQUOTE, target.replaceCommands());
    const QString what = QStringLiteral("Cannot replace %1 on %2 with the uploaded copy")
                             .arg(target.finalName(), m_server->displayName());
    return m_session->perform(what, m_password);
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
    return {*m_server, m_userName, m_password, m_limits.sshPrivateKeyFile,
        m_limits.knownHostsPath(), m_limits.connectTimeout, m_limits.stallTimeout};
}

FtpResult FtpClient::cancelled()
{
    return FtpResult::failure(QStringLiteral("Upload cancelled"), CURLE_ABORTED_BY_CALLBACK);
}

FtpResult FtpClient::explained(FtpResult result) const
{
    if (result.ok() || m_hostKeyMatch < 0 || m_hostKeyMatch == CURLKHMATCH_OK)
        return result;
    result.error = hostKeyAdvice(*m_server, m_hostKeyMatch, m_limits.knownHostsPath())
        + QStringLiteral(" (") + result.error + u')';
    return result;
}
