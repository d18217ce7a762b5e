/*
 * Sets up and runs a private sshd in a temporary folder. The constructor checks the machine,
 * prepare() writes keys and configuration once, and start() is then tried up to three times, each
 * time on a new port. Host key lines contain the port, so they are right only after the
 * constructor has settled on one. Failures are recorded as text, not thrown, so a test has to ask
 * isRunning() first.
 */
#include "SshServerProcess.h"

#include "PublishFixtures.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTcpSocket>
#include <QThread>

#include <pwd.h>
#include <unistd.h>

using namespace PublishFixtures;

namespace {

// sshd insists on being started by its absolute path, because it executes itself again.
const QString Sshd = QStringLiteral("/usr/sbin/sshd");

bool makeKey(const QString &file, const QString &type)
{
    // ssh-keygen also writes the public half to the same name with ".pub", which the configuration
    // and the known_hosts lines rely on.
    return run(QStringLiteral("ssh-keygen"),
        {QStringLiteral("-q"), QStringLiteral("-t"), type, QStringLiteral("-m"),
            QStringLiteral("PEM"), QStringLiteral("-N"), QString(), QStringLiteral("-f"), file});
}

bool acceptsConnections(int port)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, quint16(port));
    // A connection alone proves little, as another program could hold the port; an SSH server
    // introduces itself with a line starting with "SSH-".
    return socket.waitForConnected(200) && socket.waitForReadyRead(2000)
        && socket.readAll().startsWith("SSH-");
}

} // namespace

QString SshServerProcess::whyUnusable()
{
    if (!QFile::exists(Sshd))
        return QStringLiteral("openssh-server is not installed");
    if (geteuid() != 0)
        return QStringLiteral("sshd needs root to run");
    return QString();
}

SshServerProcess::SshServerProcess(Sftp sftp)
    : m_sftp(sftp)
{
    m_failure = whyUnusable();
    // Another process can take the port between closedPort() releasing it and sshd binding it,
    // hence the further attempts.
    if (m_failure.isEmpty() && prepare())
        for (int attempt = 0; attempt < 3 && !m_ready; ++attempt)
            m_ready = start();
}

SshServerProcess::~SshServerProcess()
{
    m_process.terminate();
    // Asks politely first, then kills, and waits again so that sshd is gone before its folder is
    // removed.
    if (!m_process.waitForFinished(3000))
        m_process.kill();
    m_process.waitForFinished(3000);
}

QString SshServerProcess::failure() const
{
    if (!m_failure.isEmpty())
        return m_failure;
    // Reached when no reason was recorded, for example when sshd started well and exited later.
    return QStringLiteral("sshd is not running (ready %1, state %2, exit code %3)")
        .arg(m_ready)
        .arg(int(m_process.state()))
        .arg(m_process.exitCode());
}

QString SshServerProcess::address() const
{
    return QStringLiteral("127.0.0.1:%1").arg(m_port);
}

QString SshServerProcess::userName() const
{
    const passwd *entry = getpwuid(geteuid());
    return entry ? QString::fromLocal8Bit(entry->pw_name) : QStringLiteral("root");
}

bool SshServerProcess::prepare()
{
    const QString dir = m_dir.path();
    // sshd refuses to start when this folder does not exist.
    QDir().mkpath(QStringLiteral("/run/sshd")); // sshd's privilege separation folder
    QDir(dir).mkpath(QStringLiteral("home"));
    if (!makeKey(dir + QStringLiteral("/host_key"), QStringLiteral("ed25519"))
        || !makeKey(dir + QStringLiteral("/host_rsa_key"), QStringLiteral("rsa"))
        || !makeKey(dir + QStringLiteral("/other_key"), QStringLiteral("ed25519"))
        || !makeKey(clientKey(), QStringLiteral("ecdsa"))) {
        m_failure = QStringLiteral("ssh-keygen failed");
        return false;
    }
    // StrictModes is off because sshd would otherwise check the owners and modes of the key file
    // and the folders above it. The client's public key file serves directly as the list of
    // authorized keys. other_key appears nowhere here, so it is neither a host key nor accepted
    // for login.
    const QString config = QStringLiteral(
        "ListenAddress 127.0.0.1\nHostKey %1/host_key\nHostKey %1/host_rsa_key\nPidFile none\n"
        "UsePAM no\nStrictModes no\n"
        "PasswordAuthentication no\nKbdInteractiveAuthentication no\nPubkeyAuthentication yes\n"
        "AuthorizedKeysFile %1/client_key.pub\nPermitRootLogin prohibit-password\nAllowUsers %2\n"
        "Subsystem sftp %3 -d %1/home\nLogLevel FATAL\n");
    if (writeFile(dir + QStringLiteral("/sshd_config"),
            config.arg(dir, userName(), sftpSubsystem()).toUtf8()))
        return true;
    m_failure = QStringLiteral("cannot write the sshd configuration");
    return false;
}

QString SshServerProcess::sftpSubsystem() const
{
    return m_sftp == Sftp::WithoutPosixRename ? QStringLiteral("internal-sftp -P posix-rename")
                                              : QStringLiteral("internal-sftp");
}

bool SshServerProcess::start()
{
    m_port = closedPort();
    m_process.setProcessChannelMode(QProcess::ForwardedChannels);
    // With -D sshd stays in the foreground, so m_process is the server itself and pid() and
    // terminate() reach it.
    m_process.start(Sshd,
        {QStringLiteral("-D"), QStringLiteral("-e"), QStringLiteral("-f"),
            m_dir.filePath(QStringLiteral("sshd_config")), QStringLiteral("-p"),
            QString::number(m_port)});
    m_process.waitForStarted(5000);
    const QDeadlineTimer deadline(10000);
    // Ends early when sshd exits, so a lost port costs no ten-second wait before the next attempt.
    while (!deadline.hasExpired() && m_process.state() != QProcess::NotRunning) {
        if (acceptsConnections(m_port))
            return true;
        QThread::msleep(100);
    }
    m_failure = QStringLiteral("sshd did not start: ") + m_process.errorString();
    m_process.kill();
    // The same QProcess is used for the next attempt and cannot start again while it is still
    // running.
    m_process.waitForFinished(3000);
    return false;
}

QByteArray SshServerProcess::knownHostsLineFor(const QString &publicKeyFile) const
{
    const QList<QByteArray> fields = readFile(publicKeyFile).split(' ');
    return QStringLiteral("[127.0.0.1]:%1 ").arg(m_port).toUtf8() + fields.value(0) + ' '
        + fields.value(1) + '\n';
}

QByteArray SshServerProcess::knownHostsLine() const
{
    return knownHostsLineFor(m_dir.filePath(QStringLiteral("host_key.pub")));
}

QByteArray SshServerProcess::rsaKnownHostsLine() const
{
    return knownHostsLineFor(m_dir.filePath(QStringLiteral("host_rsa_key.pub")));
}

QByteArray SshServerProcess::otherKnownHostsLine() const
{
    return knownHostsLineFor(m_dir.filePath(QStringLiteral("other_key.pub")));
}
