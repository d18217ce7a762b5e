#include "SftpTest.h"

#include "PublishFixtures.h"
#include "SshServerProcess.h"
#include "publish/FtpClient.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using namespace PublishFixtures;

namespace {

#define REQUIRE_SSHD(server)                                                                       \
    if (!SshServerProcess::whyUnusable().isEmpty())                                                \
        QSKIP(qPrintable(SshServerProcess::whyUnusable()));                                        \
    if (!(server).isRunning())                                                                     \
        QFAIL(qPrintable((server).failure()));

FtpLimits limitsFor(const SshServerProcess &server, const QString &knownHosts)
{
    FtpLimits limits;
    limits.connectTimeout = std::chrono::seconds(10);
    limits.knownHostsFile = knownHosts;
    limits.sshPrivateKeyFile = server.clientKey();
    return limits;
}

FtpResult connectTo(FtpClient &client, const SshServerProcess &server)
{
    client.HostName(QStringLiteral("sftp://") + server.address());
    client.UserName(server.userName());
    client.UserPassword(QStringLiteral("unused-password-2846"));
    return client.Connect();
}

} // namespace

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
    if (previousCopy)
        QVERIFY(writeFile(target + QStringLiteral("/cam.jpg"), pictureBytes(90000, 9)));
    QTemporaryDir local;
    const QString knownHosts = local.filePath(QStringLiteral("known_hosts"));
    QVERIFY(writeFile(knownHosts, server.knownHostsLine()));
    const QByteArray bytes = pictureBytes(70000);
    QVERIFY(writeFile(local.filePath(QStringLiteral("cam.jpg")), bytes));

    FtpClient client(limitsFor(server, knownHosts));
    const FtpResult connected = connectTo(client, server);
    QVERIFY2(connected.ok(), qPrintable(connected.error));
    client.RemoteDirectory(absolute ? target + u'/' : relativeFolder);
    client.LocalFile(local.filePath(QStringLiteral("cam.jpg")));
    client.RemoteFile(QStringLiteral("cam.jpg"));
    const FtpResult sent = client.PutFile();
    QVERIFY2(sent.ok(), qPrintable(sent.error));
    QVERIFY(client.Disconnect().ok());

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
    if (otherKeyKnown)
        QVERIFY(writeFile(knownHosts, server.otherKnownHostsLine()));

    FtpClient client(limitsFor(server, knownHosts));
    const FtpResult result = connectTo(client, server);

    QVERIFY(!result.ok());
    QVERIFY2(result.error.contains(says), qPrintable(result.error));
    const QString howTo
        = QStringLiteral("ssh-keyscan -p %1 127.0.0.1 >> %2").arg(server.port()).arg(knownHosts);
    QVERIFY2(result.error.contains(howTo), qPrintable(result.error));
    QVERIFY(!client.isConnected());
}
