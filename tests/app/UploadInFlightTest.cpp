#include "UploadInFlightTest.h"
#include "WindowFixture.h"

#include "FtpServerProcess.h"

#include <QAction>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

namespace {

struct SlowServer
{
    FtpServerProcess server{{"--delay-uploads", "1.5"}};
};

// A window over a server that holds each upload for a while before taking it, as a slow
// server does; the upload then goes through. The countdown is at 0:30.
struct SlowServerWindow : SlowServer, WindowFixture
{
    QSignalSpy started{window.get(), &frmMain::cycleStarted};

    explicit SlowServerWindow(const QMap<QString, QString> &stored = {})
        : WindowFixture(true, withServer(server, stored))
    { }

    static QMap<QString, QString> withServer(
        const FtpServerProcess &server, QMap<QString, QString> stored)
    {
        stored.insert({{"Server", server.address()}, {"User", FtpServerProcess::user},
            {"Password", FtpServerProcess::password}, {"Folder", "/login/"},
            {"IntervalIndex", "2"}});
        return stored;
    }

    QPushButton *button(const char *name) const { return find<QPushButton>(name); }
    QString published() const { return server.login() + "/vuestrellite.jpg"; }
};

} // namespace

void UploadInFlightTest::countdownChoiceHolds_data()
{
    QTest::addColumn<QString>("action");
    QTest::newRow("Stop") << "stop";
    QTest::newRow("Reset") << "reset";
    QTest::newRow("another interval") << "interval";
}

// A Capture click pauses the countdown until its cycle ends; a Stop, Reset or new interval
// chosen meanwhile stops the countdown, and the end of the cycle must not start it again.
void UploadInFlightTest::countdownChoiceHolds()
{
    QFETCH(QString, action);
    SlowServerWindow w;
    QVERIFY2(w.server.isRunning(), qPrintable(w.server.failure()));
    w.button("cmdStart")->click();
    QVERIFY(w.window->Timer1().isActive());
    w.button("cmdSend")->click();
    QVERIFY(w.window->cycleRunning()); // the click returned while the upload runs
    QCOMPARE(w.log().first(), QString("Sending captured image to server ..."));

    if (action == "stop")
        w.button("cmdStart")->click();
    else if (action == "reset")
        w.button("cmdReset")->click();
    else
        w.find<QComboBox>("cmbInterval")->setCurrentIndex(0);
    QCOMPARE(w.log().first(), QString("Countdown stopped."));
    QVERIFY(w.waitForCycleEnd());

    QCOMPARE(
        w.log().mid(0, 2), QStringList({"Captured image sent to server!", "Countdown stopped."}));
    QVERIFY(!w.window->Timer1().isActive());
    QCOMPARE(w.button("cmdStart")->text(), QString("Start"));
    QCOMPARE(w.started.count(), 1);
}

// The JPEG being sent stays as it is until the upload has ended; only then does the new
// frame size take effect (and delete the picture of the old size).
void UploadInFlightTest::frameSizeWaitsForTheUpload()
{
    VideoEnvironment video("test");
    SlowServerWindow w;
    QVERIFY2(w.server.isRunning(), qPrintable(w.server.failure()));
    const QString jpeg = w.folder.filePath("vuestrellite.jpg");
    w.button("cmdSend")->click();
    QVERIFY(w.window->cycleRunning());
    const QByteArray written = TestFiles::readAll(jpeg);
    QVERIFY(!written.isEmpty());

    w.find<QAction>("mnuPopUp320")->trigger();
    QCOMPARE(TestFiles::readAll(jpeg), written);
    QVERIFY(!w.log().first().startsWith("Dimensions"));
    QVERIFY(w.waitForCycleEnd());

    QCOMPARE(TestFiles::readAll(w.published()), written);
    QCOMPARE(w.log().mid(0, 2),
        QStringList({"Dimensions:  W: 320 ... H: 240", "Captured image sent to server!"}));
    QVERIFY(!QFile::exists(jpeg)); // the picture of the old size is gone after the upload
    QCOMPARE(QSize(w.window->state().iWidth, w.window->state().iHeight), QSize(320, 240));

    w.button("cmdSend")->click(); // the next capture has the new size, on disk and on the server
    QVERIFY(w.waitForCycleEnd());
    QCOMPARE(QImage(jpeg).size(), QSize(320, 240));
    QCOMPARE(TestFiles::readAll(w.published()), TestFiles::readAll(jpeg));
}

// A tick that falls due during the upload is dropped; a Capture click waits and runs once.
void UploadInFlightTest::requestsDuringTheUploadDoNotNest()
{
    SlowServerWindow w;
    QVERIFY2(w.server.isRunning(), qPrintable(w.server.failure()));
    QSignalSpy finished(w.window.get(), &frmMain::cycleFinished);
    w.button("cmdSend")->click();
    const qint32 secondsLeft = w.window->state().SecondsLeft;
    w.window->Timer1_Timer();
    w.button("cmdSend")->click();
    w.button("cmdSend")->click();
    QCOMPARE(w.started.count(), 1);
    QCOMPARE(w.window->state().SecondsLeft, secondsLeft);
    QVERIFY(QTest::qWaitFor([&] { return finished.count() == 2; }, 30000));
    QCOMPARE(w.started.count(), 2);
    QCOMPARE(w.window->state().ImageCount, 2);
}

void UploadInFlightTest::countdownReloadsAfterTheUpload_data()
{
    QTest::addColumn<QString>("singleShot");
    QTest::newRow("Single Shot") << "1";
    QTest::newRow("repeating") << "0";
}

// The countdown's zero step reloads and (with Single Shot) stops only once the whole cycle
// has ended, upload included, while the window stays free meanwhile: 00:00 stands during
// the upload and the log reads in the order the steps happened.
void UploadInFlightTest::countdownReloadsAfterTheUpload()
{
    QFETCH(QString, singleShot);
    SlowServerWindow w({{"SingleShot", singleShot}});
    QVERIFY2(w.server.isRunning(), qPrintable(w.server.failure()));
    w.find<QComboBox>("cmbInterval")->setCurrentIndex(0); // 0:05
    w.button("cmdStart")->click();
    for (int tick = 0; tick < 5; ++tick)
        w.window->Timer1_Timer();
    QVERIFY(w.window->cycleRunning());
    QCOMPARE(w.find<QLineEdit>("txtTime")->text(), QString("00:00"));
    QCOMPARE(w.button("cmdStart")->text(), QString("Stop"));
    QCOMPARE(w.log().first(), QString("Sending captured image to server ..."));
    w.window->Timer1_Timer(); // falls due during the upload: dropped
    QCOMPARE(w.find<QLineEdit>("txtTime")->text(), QString("00:00"));
    QVERIFY(w.waitForCycleEnd());

    QCOMPARE(w.find<QLineEdit>("txtTime")->text(), QString("00:05"));
    QCOMPARE(w.window->state().SecondsLeft, 5);
    QStringList expected{"Captured image sent to server!", "Sending captured image to server ..."};
    if (singleShot == "1")
        expected.prepend("Transfers stopped.");
    QCOMPARE(w.log().mid(0, expected.size()), expected);
    QCOMPARE(w.button("cmdStart")->text(), singleShot == "1" ? QString("Start") : QString("Stop"));
    QCOMPARE(w.window->Timer1().isActive(), singleShot != "1");
    QCOMPARE(w.started.count(), 1);
}

// Closing the window does not wait for a server that takes its time, and still saves.
void UploadInFlightTest::exitEndsTheUpload()
{
    FtpServerProcess stalling({"--stall-uploads"});
    QVERIFY2(stalling.isRunning(), qPrintable(stalling.failure()));
    SlowServerWindow w({{"Title", "Saved on exit"}});
    w.find<QLineEdit>("txtServer")->setText(stalling.address());
    w.button("cmdSend")->click();
    QVERIFY(w.window->cycleRunning());
    QTest::qWait(300); // the upload is under way
    QElapsedTimer closing;
    closing.start();
    w.window->close();
    w.window.reset();
    QVERIFY2(closing.elapsed() < 10000, qPrintable(QString::number(closing.elapsed())));
    QCOMPARE(StoredSettings::read("Title").toString(), QString("Saved on exit"));
}
