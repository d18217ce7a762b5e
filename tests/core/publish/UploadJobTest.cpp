/*
 * Runs UploadJob against a local FTP server and records its signals as readable strings, which the
 * data rows compare with the expected sequence and with the files that reached the server. A
 * second test uses a server that stays silent to hold the job busy, and so checks refusal of a
 * second start, abort, reuse and destruction while running. Both tests need the event loop to turn
 * while they wait.
 */
#include "UploadJobTest.h"

#include "FtpServerProcess.h"
#include "PublishFixtures.h"
#include "publish/UploadJob.h"

#include <QDir>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

using namespace PublishFixtures;

namespace {

QString describe(const UploadOutcome &outcome)
{
    if (outcome.ok())
        return QStringLiteral("finished ok");
    // Indexed by the numeric value of the failed step, so the names must keep the order of
    // UploadOutcome::Step.
    static const char *const steps[] = {"Connect", "PutFile", "Disconnect"};
    return QStringLiteral("failed at ") + QLatin1String(steps[int(*outcome.failedStep)]);
}

} // namespace

void UploadJobTest::reportsStepsInOrder_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QStringList>("events");
    QTest::addColumn<QStringList>("filesOnServer");

    const QString right = QString::fromLatin1(FtpServerProcess::password);
    QTest::newRow("success") << right << "/" << QStringList{"sent", "finished ok"}
                             << QStringList{"cam.jpg"};
    QTest::newRow("login refused") << "nope-nope"
                                   << "/" << QStringList{"failed at Connect"} << QStringList();
    // The login succeeds here, so the failure belongs to PutFile, and sent must not be reported.
    QTest::newRow("missing folder")
        << right << "/nowhere/" << QStringList{"failed at PutFile"} << QStringList();
}

void UploadJobTest::reportsStepsInOrder()
{
    QFETCH(QString, password);
    QFETCH(QString, folder);
    QFETCH(QStringList, events);
    QFETCH(QStringList, filesOnServer);
    FtpServerProcess server;
    QVERIFY2(server.isRunning(), qPrintable(server.failure()));
    QTemporaryDir local;
    const QByteArray bytes = pictureBytes(20000);
    QVERIFY(writeFile(local.filePath(QStringLiteral("cam.jpg")), bytes));
    const QString previousFolder = QDir::currentPath();
    QDir::setCurrent(local.path()); // the window's files are relative to the current folder
    // The current folder belongs to the whole process, so it is put back even when a QVERIFY
    // returns early. The upload is declared later and is therefore destroyed first, while the
    // folder is still in place.
    const auto restore = qScopeGuard([&] { QDir::setCurrent(previousFolder); });

    UploadJob upload;
    QStringList seen;
    QString reason;
    connect(&upload, &UploadJob::sent, [&] { seen << QStringLiteral("sent"); });
    connect(&upload, &UploadJob::finished, [&](const UploadOutcome &outcome) {
        seen << describe(outcome);
        reason = outcome.result.error;
    });
    QVERIFY(upload.start({server.address(), QString::fromLatin1(FtpServerProcess::user), password,
        folder, QStringLiteral("cam.jpg"), QStringLiteral("cam.jpg")}));
    QTRY_VERIFY_WITH_TIMEOUT(!upload.isRunning(), 20000);

    QCOMPARE(seen, events);
    // An error text must be there exactly when the upload failed.
    QCOMPARE(reason.isEmpty(), events.last() == u"finished ok");
    QCOMPARE(filesBelow(server.root()), filesOnServer);
    if (!filesOnServer.isEmpty())
        QVERIFY(readFile(server.root() + QStringLiteral("/cam.jpg")) == bytes);
}

void UploadJobTest::oneUploadAtATime()
{
    QTcpServer silent; // never greets, so the first upload stays busy
    QVERIFY(silent.listen(QHostAddress::LocalHost));
    const UploadRequest request{.hostName = QStringLiteral("127.0.0.1:%1").arg(silent.serverPort()),
        .userName = QStringLiteral("u"),
        .userPassword = QStringLiteral("p"),
        .remoteDirectory = QStringLiteral("/"),
        .localFile = QStringLiteral("x.jpg"),
        .remoteFile = QStringLiteral("x.jpg")};
    {
        // The limits are twice the 10 s wait below, so a finished signal within that wait comes
        // from abort() and not from a timeout.
        UploadJob upload(limits(std::chrono::seconds(20), std::chrono::seconds(20)));
        QSignalSpy finished(&upload, &UploadJob::finished);
        QVERIFY(upload.start(request));
        QVERIFY(upload.isRunning());
        QVERIFY(!upload.start(request));
        upload.abort();
        QVERIFY(finished.wait(10000));
        QCOMPARE(finished.first().first().value<UploadOutcome>().failedStep,
            UploadOutcome::Step::Connect);
        QVERIFY(upload.start(request)); // free again
    } // destroyed while running: aborts and waits instead of crashing
}
