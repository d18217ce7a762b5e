/*
 * Runs FtpClient over SFTP against a real SSH server that each test starts for itself, and checks
 * the result directly in the server's folders on disk. A test writes a known_hosts file into a
 * temporary folder, builds its limits with limitsFor, then calls connectTo before it uploads,
 * because the upload needs the open connection. Immutable and Agent change the surroundings of a
 * test and undo that in their destructors. They are declared after the server, so they are undone
 * before the server object goes away.
 */
#include "SftpTest.h"

#include "PublishFixtures.h"
#include "SshServerProcess.h"
#include "publish/ftp/FtpClient.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <optional>

using namespace PublishFixtures;

namespace {

// A macro because QSKIP and QFAIL return from the function they stand in; inside a helper they
// would leave just the helper and the test would go on. A machine that cannot run the server skips
// the test, while a server that should have started and did not fails it. It expands to two if
// statements, so it must not be the body of an if without braces.
#define REQUIRE_SSHD(server)                                                                       \
    if (!SshServerProcess::whyUnusable().isEmpty())                                                \
        QSKIP(qPrintable(SshServerProcess::whyUnusable()));                                        \
    if (!(server).isRunning())                                                                     \
        QFAIL(qPrintable((server).failure()));

// Sets the files that decide the login: which host keys are trusted and which private key is
// offered. Tests that need another key change the returned copy.
TransferLimits limitsFor(const SshServerProcess &server, const QString &knownHosts)
{
    TransferLimits limits;
    limits.connectTimeout = std::chrono::seconds(10);
    limits.ssh.knownHostsFile = knownHosts;
    limits.ssh.privateKeyFile = server.clientKey();
    return limits;
}

// Host and user have to be set before Connect(). The password is one the server does not accept:
// the "nothing lets in" row of logsInAsOpenSshWould relies on that, and successful logins
// therefore come from a key.
TransferResult connectTo(FtpClient &client, const SshServerProcess &server)
{
    client.HostName(QStringLiteral("sftp://") + server.address());
    client.UserName(server.userName());
    client.UserPassword(QStringLiteral("unused-password-2846"));
    return client.Connect();
}

TransferResult putPicture(FtpClient &client, const QString &localFile)
{
    client.RemoteDirectory(QString());
    client.LocalFile(localFile);
    client.RemoteFile(QStringLiteral("cam.jpg"));
    return client.PutFile();
}

// A file that nobody, root included, may replace or delete while this lives.
class Immutable
{
public:
    // Whether chattr succeeded is remembered, as it needs both the privilege and a filesystem that
    // knows the flag. The caller must ask isLocked() before relying on the lock.
    explicit Immutable(const QString &path)
        : m_path(path)
        , m_locked(run(QStringLiteral("chattr"), {QStringLiteral("+i"), path}))
    { }
    // The flag has to come off again, or the file and the folder around it could not be deleted
    // afterwards.
    ~Immutable()
    {
        if (m_locked)
            run(QStringLiteral("chattr"), {QStringLiteral("-i"), m_path});
    }
    bool isLocked() const { return m_locked; }

private:
    QString m_path;
    bool m_locked;
};

// A private ssh-agent holding one key, for as long as the test runs.
class Agent
{
public:
    // m_socket is built from m_dir, so m_dir must stay declared before it.
    explicit Agent(const QString &key)
        : m_socket(m_dir.filePath(QStringLiteral("agent")))
    {
        // With -D the agent stays in the foreground. The started process is then the agent itself,
        // and kill() in the destructor ends it.
        m_process.start(
            QStringLiteral("ssh-agent"), {QStringLiteral("-D"), QStringLiteral("-a"), m_socket});
        // Waits for the socket to appear, at most 50 times 50 ms, which is 2.5 seconds. If it
        // never does, ssh-add fails next and holdsKey() returns false.
        for (int i = 0; i < 50 && !QFile::exists(m_socket); ++i)
            QThread::msleep(50);
        // Must be set before ssh-add starts, which inherits it to find this agent. The login made
        // later in this process finds the agent the same way.
        qputenv("SSH_AUTH_SOCK", QFile::encodeName(m_socket));
        m_holdsKey = run(QStringLiteral("ssh-add"), {QStringLiteral("-q"), key});
    }
    ~Agent()
    {
        // The variable belongs to the whole process, so leaving it set would point later tests at
        // a socket that is gone.
        qunsetenv("SSH_AUTH_SOCK");
        m_process.kill();
        m_process.waitForFinished(3000);
    }
    bool holdsKey() const { return m_holdsKey; }

private:
    // Declared first and so destroyed last: the folder outlives the agent whose socket lies in it.
    QTemporaryDir m_dir;
    QString m_socket;
    QProcess m_process;
    bool m_holdsKey = false;
};

} // namespace

// The target is given as a full path, as a path below the start folder, or as nothing at all,
// which means the start folder itself.
void SftpTest::knownHostKeyUploads_data()
{
    QTest::addColumn<bool>("absolute");
    QTest::addColumn<QString>("relativeFolder"); // below the SFTP start folder
    QTest::addColumn<bool>("previousCopy");
    QTest::newRow("absolute folder") << true << "abs" << false;
    QTest::newRow("relative folder") << false << "cam" << false;
    QTest::newRow("login folder") << false << "" << false;
    QTest::newRow("replaces previous copy") << false << "cam" << true;
}

void SftpTest::knownHostKeyUploads()
{
    QFETCH(bool, absolute);
    QFETCH(QString, relativeFolder);
    QFETCH(bool, previousCopy);
    SshServerProcess server;
    REQUIRE_SSHD(server);
    const QString target = QDir(server.home()).filePath(relativeFolder);
    QDir().mkpath(target);
    // The old copy is longer than the new picture, 90000 bytes against 70000, so a file
    // overwritten in place without being shortened would fail the comparison.
    if (previousCopy)
        QVERIFY(writeFile(target + QStringLiteral("/cam.jpg"), pictureBytes(90000, 9)));
    QTemporaryDir local;
    const QString knownHosts = local.filePath(QStringLiteral("known_hosts"));
    QVERIFY(writeFile(knownHosts, server.knownHostsLine()));
    const QByteArray bytes = pictureBytes(70000);
    QVERIFY(writeFile(local.filePath(QStringLiteral("cam.jpg")), bytes));

    FtpClient client(limitsFor(server, knownHosts));
    const TransferResult connected = connectTo(client, server);
    QVERIFY2(connected.ok(), qPrintable(connected.error));
    // The absolute form ends in a slash and the relative one does not; both must work.
    client.RemoteDirectory(absolute ? target + u'/' : relativeFolder);
    client.LocalFile(local.filePath(QStringLiteral("cam.jpg")));
    client.RemoteFile(QStringLiteral("cam.jpg"));
    const TransferResult sent = client.PutFile();
    QVERIFY2(sent.ok(), qPrintable(sent.error));
    QVERIFY(client.Disconnect().ok());

    // The list must hold cam.jpg alone, so a temporary file left behind by the upload fails the
    // test too.
    QCOMPARE(filesBelow(target), QStringList{"cam.jpg"});
    QVERIFY(readFile(target + QStringLiteral("/cam.jpg")) == bytes);
}

void SftpTest::untrustedHostKeyRefused_data()
{
    QTest::addColumn<bool>("otherKeyKnown");
    QTest::addColumn<QString>("says");
    QTest::newRow("unknown key") << false << "is not in";
    QTest::newRow("changed key") << true << "has changed";
}

void SftpTest::untrustedHostKeyRefused()
{
    QFETCH(bool, otherKeyKnown);
    QFETCH(QString, says);
    SshServerProcess server;
    REQUIRE_SSHD(server);
    QTemporaryDir local;
    const QString knownHosts = local.filePath(QStringLiteral("known_hosts"));
    // For the unknown key the file is not created at all, so that row also covers a user who has
    // no known_hosts yet.
    if (otherKeyKnown)
        QVERIFY(writeFile(knownHosts, server.otherKnownHostsLine()));

    FtpClient client(limitsFor(server, knownHosts));
    const TransferResult result = connectTo(client, server);

    QVERIFY(!result.ok());
    QVERIFY2(result.error.contains(says), qPrintable(result.error));
    // Key types libssh2 can check with today's OpenSSH, and for a changed key the exact
    // command that removes the old one.
    const QString add = QStringLiteral("ssh-keyscan -t ed25519,ecdsa -p %1 127.0.0.1 >> %2")
                            .arg(server.port())
                            .arg(knownHosts);
    // For a port other than 22, known_hosts keeps the host as [address]:port, and ssh-keygen -R
    // finds the entry only in that form.
    const QString remove
        = QStringLiteral("ssh-keygen -R '[127.0.0.1]:%1' -f %2").arg(server.port()).arg(knownHosts);
    QVERIFY2(result.error.contains(add), qPrintable(result.error));
    // The command that removes a key may appear only if there is an old key to remove. The one
    // that adds a key is expected in both rows.
    QCOMPARE(result.error.contains(remove), otherKeyKnown);
    QVERIFY(!client.isConnected());
}

// OpenSSH 9 no longer signs with ssh-rsa, and libcurl asks only for the key type of the first
// known_hosts line: ssh-keyscan's usual output puts the RSA line first.
void SftpTest::rsaFirstInKnownHostsStillConnects()
{
    SshServerProcess server;
    REQUIRE_SSHD(server);
    QTemporaryDir local;
    const QString knownHosts = local.filePath(QStringLiteral("known_hosts"));
    // The comment and the RSA line come before the key that can be used, so taking the first line
    // is not enough to connect.
    const QByteArray original = "# mine\n" + server.rsaKnownHostsLine() + server.knownHostsLine();
    QVERIFY(writeFile(knownHosts, original));
    // A picture is already there, which makes the upload a replacement and brings in the second
    // connection.
    QVERIFY(writeFile(server.home() + QStringLiteral("/cam.jpg"), pictureBytes(3000, 4)));
    const QByteArray bytes = pictureBytes(40000);
    QVERIFY(writeFile(local.filePath(QStringLiteral("cam.jpg")), bytes));

    FtpClient client(limitsFor(server, knownHosts));
    const TransferResult connected = connectTo(client, server);
    QVERIFY2(connected.ok(), qPrintable(connected.error));
    // The atomic replace logs in on a connection of its own and must get in the same way.
    const TransferResult sent = putPicture(client, local.filePath(QStringLiteral("cam.jpg")));
    QVERIFY2(sent.ok(), qPrintable(sent.error));

    QVERIFY(readFile(server.home() + QStringLiteral("/cam.jpg")) == bytes);
    QCOMPARE(filesBelow(server.home()), QStringList{"cam.jpg"});
    QCOMPARE(readFile(knownHosts), original); // the user's own file is only read
}

void SftpTest::replaceWithoutPosixRename_data()
{
    QTest::addColumn<bool>("offered"); // else the server does not offer the extension
    QTest::addColumn<QString>("says"); // in the error, or in the note of the gap
    QTest::newRow("offered, but refused")
        << true << "posix-rename@openssh.com refused (SFTP status 3: Permission denied)";
    QTest::newRow("not offered") << false << "(the server offers no posix-rename@openssh.com)";
}

// Only a server without the extension gets the old picture deleted before the rename, and
// the user is told of the gap. One that offers it and says no (here: the published picture
// is made unchangeable) is saying no to replacing that picture; the upload fails with its
// reason, and the picture stays.
void SftpTest::replaceWithoutPosixRename()
{
    QFETCH(bool, offered);
    QFETCH(QString, says);
    // The flag picks the server: OpenSSH's own SFTP, which offers the extension, or one that lacks
    // it.
    SshServerProcess server(
        offered ? SshServerProcess::Sftp::OpenSsh : SshServerProcess::Sftp::WithoutPosixRename);
    REQUIRE_SSHD(server);
    QTemporaryDir local;
    const QString knownHosts = local.filePath(QStringLiteral("known_hosts"));
    QVERIFY(writeFile(knownHosts, server.knownHostsLine()));
    const QString published = server.home() + QStringLiteral("/cam.jpg");
    const QByteArray previous = pictureBytes(3000, 4);
    QVERIFY(writeFile(published, previous));
    const QByteArray bytes = pictureBytes(9000);
    QVERIFY(writeFile(local.filePath(QStringLiteral("cam.jpg")), bytes));
    std::optional<Immutable> locked;
    // Locked only after the old picture was written, since nothing can write to it from then on.
    // The optional builds the object in place; a temporary copy would unlock the file in its
    // destructor.
    if (offered) {
        locked.emplace(published);
        if (!locked->isLocked())
            QSKIP("this filesystem cannot make a file unchangeable (chattr +i)");
    }

    FtpClient client(limitsFor(server, knownHosts));
    const TransferResult connected = connectTo(client, server);
    QVERIFY2(connected.ok(), qPrintable(connected.error));
    const TransferResult sent = putPicture(client, local.filePath(QStringLiteral("cam.jpg")));

    // Holds for both rows: after the refused rename the newly uploaded file must be cleaned up as
    // well, leaving the old picture alone.
    QCOMPARE(filesBelow(server.home()), QStringList{"cam.jpg"});
    QCOMPARE(sent.ok(), !offered);
    QCOMPARE(readFile(published), offered ? previous : bytes);
    // A refusal fails the upload and is explained in its error. A gap belongs to an upload that
    // succeeded, so it is told in the notes.
    const QString told = offered ? sent.error : sent.notes.join(u'|');
    QVERIFY2(told.contains(says), qPrintable(told));
}

void SftpTest::logsInAsOpenSshWould_data()
{
    QTest::addColumn<bool>("agentHoldsKey");
    QTest::addColumn<bool>("keyFileLetIn"); // else a key the server does not know
    QTest::addColumn<QString>("says"); // in the note of a login, the error of a refusal
    // The key file holds a key the server does not know, so this login can succeed only through
    // the agent.
    QTest::newRow("agent first") << true << false << "with a key from the SSH agent";
    QTest::newRow("key file") << false << true << "with the key ";
    QTest::newRow("nothing lets in") << false << false << "Tried the key ";
}

void SftpTest::logsInAsOpenSshWould()
{
    QFETCH(bool, agentHoldsKey);
    QFETCH(bool, keyFileLetIn);
    QFETCH(QString, says);
    SshServerProcess server;
    REQUIRE_SSHD(server);
    std::optional<Agent> agent;
    if (agentHoldsKey) {
        // The agent has to be running with the key loaded before the client connects, and the
        // optional keeps it alive until the test ends, covering the later logins too.
        agent.emplace(server.clientKey());
        QVERIFY(agent->holdsKey());
    }
    QTemporaryDir local;
    const QString knownHosts = local.filePath(QStringLiteral("known_hosts"));
    QVERIFY(writeFile(knownHosts, server.knownHostsLine()));
    // With an older picture in place the upload has to replace it, and so has to log in a second
    // time.
    QVERIFY(writeFile(server.home() + QStringLiteral("/cam.jpg"), pictureBytes(3000, 4)));
    QVERIFY(writeFile(local.filePath(QStringLiteral("cam.jpg")), pictureBytes(9000)));
    TransferLimits limits = limitsFor(server, knownHosts);
    limits.ssh.privateKeyFile = keyFileLetIn ? server.clientKey() : server.otherKey();

    FtpClient client(limits);
    const TransferResult connected = connectTo(client, server);
    if (!keyFileLetIn && !agentHoldsKey) {
        QVERIFY(!connected.ok());
        // The error must list what was tried, in order: the key by its path, then the password.
        QVERIFY2(
            connected.error.contains(says + server.otherKey() + QStringLiteral(", the password")),
            qPrintable(connected.error));
        return;
    }
    QVERIFY2(connected.ok(), qPrintable(connected.error));
    QCOMPARE(connected.notes.size(), 1);
    QVERIFY2(connected.notes.first().contains(says), qPrintable(connected.notes.first()));
    // The note may name the key file but must not quote its content, which would show by this
    // marker.
    QVERIFY(!connected.notes.first().contains(QStringLiteral("PRIVATE KEY")));
    const TransferResult sent = putPicture(client, local.filePath(QStringLiteral("cam.jpg")));
    QVERIFY2(sent.ok(), qPrintable(sent.error)); // the atomic replace got in the same way
    QCOMPARE(readFile(server.home() + QStringLiteral("/cam.jpg")), pictureBytes(9000));
    // A second login on the same client must succeed without notes: how it got in is told once,
    // not at each connection.
    const TransferResult again = connectTo(client, server);
    QVERIFY2(again.ok() && again.notes.isEmpty(), qPrintable(again.notes.join(u'|')));
}
