/*
 * Starts each fixture server, hands its process ids to LoopbackListeners and expects no listening
 * socket outside loopback. The server has to be running before the check, since a process that
 * failed to start has no sockets and would pass.
 */
#include "TestServersTest.h"

#include "CameraServerProcess.h"
#include "FtpServerProcess.h"
#include "LoopbackListeners.h"
#include "RadosGatewayProcess.h"
#include "SshServerProcess.h"

#include <QProcess>
#include <QTest>

namespace {

// QVERIFY2 returns from this helper alone: the failure is recorded, but the calling test runs on.
void expectLoopbackOnly(const QList<qint64> &pids)
{
    const QStringList wide = LoopbackListeners::outside(pids);
    QVERIFY2(wide.isEmpty(),
        qPrintable(
            QStringLiteral("listening beyond loopback: ") + wide.join(QStringLiteral("; "))));
}

} // namespace

void TestServersTest::ftpServerListensOnLoopbackOnly()
{
    FtpServerProcess server;
    QVERIFY2(server.isRunning(), qPrintable(server.failure()));
    expectLoopbackOnly({server.pid()});
}

void TestServersTest::sshServerListensOnLoopbackOnly()
{
    if (!SshServerProcess::whyUnusable().isEmpty())
        QSKIP(qPrintable(SshServerProcess::whyUnusable()));
    SshServerProcess server;
    QVERIFY2(server.isRunning(), qPrintable(server.failure()));
    expectLoopbackOnly({server.pid()});
}

// The Ceph daemons bind more than the gateway's one port (the OSD alone opens six).
void TestServersTest::gatewayListensOnLoopbackOnly()
{
    RadosGatewayProcess *gateway = RadosGatewayProcess::shared();
    if (!gateway)
        QSKIP(qPrintable(RadosGatewayProcess::whyUnusable()));
    // The count is pinned first, because a daemon absent from the list would go unchecked.
    QCOMPARE(gateway->pids().size(), 3);
    expectLoopbackOnly(gateway->pids());
}

// Checked while a client takes RTSP over UDP, when the server binds its RTP sockets too.
void TestServersTest::cameraServersListenOnLoopbackOnly()
{
    CameraServerProcess rtsp("rtsp");
    QVERIFY2(rtsp.isRunning(), qPrintable(rtsp.failure()));
    QProcess client;
    client.start("ffmpeg",
        {"-v", "error", "-rtsp_transport", "udp", "-i", rtsp.url(), "-t", "3", "-f", "null", "-"});
    // Half of the 3 s stream: the client has had time to connect and is still playing when the
    // sockets are listed.
    QTest::qWait(1500);
    expectLoopbackOnly({rtsp.pid()});
    // A client that failed would mean the check above ran without a UDP session.
    QVERIFY(client.waitForFinished(15000));
    QCOMPARE(client.exitCode(), 0);
    CameraServerProcess http("http");
    QVERIFY2(http.isRunning(), qPrintable(http.failure()));
    expectLoopbackOnly({http.pid()});
}
