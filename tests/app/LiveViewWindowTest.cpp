/*
 * Runs the main window with its live view switched on and checks from outside, with curl in the
 * browser's place, what the server answers. Each test stores its options through openWithLiveView,
 * which then loads the form so that the window starts from them. Links are built from the port the
 * test chose and the key read back from LiveViewSettings. A modal dialog holds up the call that
 * opens it, so the tests set up a timer first and let it work the dialog from inside.
 */
#include "LiveViewWindowTest.h"
#include "WindowFixture.h"

#include "LiveViewDialog.h"
#include "live/LiveViewSettings.h"

#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTimer>

namespace {

// With no port given, listen lets the system choose an unused one. The probe closes as it goes out
// of scope, which leaves the number free for the live view to listen on.
quint16 freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    return probe.serverPort();
}

// Gives the HTTP status as three digits, or "000" when curl got no answer at all. The wait blocks
// this thread without running its event loop, so the live view has to answer without help from it.
// Curl gives up after 5 seconds, well within the 10 allowed here.
QString status(const QString &url)
{
    QProcess curl;
    curl.start("curl", {"-s", "-o", "/dev/null", "-w", "%{http_code}", "--max-time", "5", url});
    curl.waitForFinished(10000);
    return QString::fromLatin1(curl.readAllStandardOutput());
}

// A window over stored live-view settings that turn it on, on `port`.
void openWithLiveView(WindowFixture &f, quint16 port)
{
    LiveViewOptions options;
    options.enabled = true;
    options.port = port;
    QVERIFY(LiveViewSettings::write(options));
    f.window->Form_Load();
}

} // namespace

void LiveViewWindowTest::startsFromItsSettingsAndEndsWithTheWindow()
{
    // Declared before the fixture and so destroyed after it: the environment outlasts the window
    // that uses it.
    VideoEnvironment video("test");
    WindowFixture f(false);
    const quint16 port = freePort();
    openWithLiveView(f, port);
    const QString address = QStringLiteral("http://127.0.0.1:%1/").arg(port);
    QVERIFY2(f.log().contains("Live view at " + address), qPrintable(f.log().join('|')));
    const QByteArray key = LiveViewSettings::key().key;
    QVERIFY(!f.log().join('|').contains(QString::fromLatin1(key))); // the log never shows it
    // The same address is refused without the key and served with it, so the 401 comes from the
    // key check and not from a missing page.
    QCOMPARE(status(address), QString("401"));
    QCOMPARE(status(address + "?key=" + key), QString("200"));
    QTest::qWait(500); // the camera's first frames
    QCOMPARE(status(address + "snapshot.jpg?key=" + key), QString("200"));
    f.window->close();
    QCOMPARE(status(address + "?key=" + key), QString("000")); // nothing listens any more
}

void LiveViewWindowTest::dialogGivesTheLinkAndANewKey()
{
    VideoEnvironment video("test");
    WindowFixture f(false);
    const quint16 port = freePort();
    openWithLiveView(f, port);
    // Read before the dialog opens, because its New Key button replaces the stored key.
    const QByteArray old = LiveViewSettings::key().key;
    QString link;
    QString renewed;
    bool qrShown = false;
    // Queued before the menu call, which returns only once the dialog is closed. The lambda just
    // collects values, and the comparisons follow later: a failing QCOMPARE in here would leave
    // only the lambda, skip accept() and keep the dialog open.
    QTimer::singleShot(0, f.window.get(), [&] {
        auto *dialog = f.window->findChild<LiveViewDialog *>();
        link = dialog->findChild<QLineEdit *>("txtLink")->text();
        const QLabel *qr = dialog->findChild<QLabel *>("lblQrCode");
        qrShown = qr->isVisibleTo(dialog) && !qr->pixmap().isNull();
        dialog->findChild<QPushButton *>("cmdNewKey")->click();
        renewed = dialog->findChild<QLineEdit *>("txtLink")->text();
        dialog->accept();
    });
    f.window->mnuLiveView_Click();
    QCOMPARE(link, QStringLiteral("http://127.0.0.1:%1/?key=%2").arg(port).arg(QString(old)));
    QVERIFY(qrShown);
    const QByteArray fresh = LiveViewSettings::key().key;
    QVERIFY(fresh != old);
    QCOMPARE(renewed, QStringLiteral("http://127.0.0.1:%1/?key=%2").arg(port).arg(QString(fresh)));
    const QString address = QStringLiteral("http://127.0.0.1:%1/").arg(port);
    // The new key takes effect on the running server, on the same port: the old link stops working
    // at once.
    QCOMPARE(status(address + "?key=" + old), QString("401"));
    QCOMPARE(status(address + "?key=" + fresh), QString("200"));
}

// The certificate and key picked with the dialog's Browse buttons turn the live view to HTTPS.
void LiveViewWindowTest::httpsFilesArePickedInTheDialog()
{
    QTemporaryDir pem;
    const QString certificate = pem.filePath("cert.pem");
    const QString privateKey = pem.filePath("key.pem");
    // A self-signed certificate with an unencrypted key, so that no passphrase is asked for. The
    // subjectAltName carries the IP address because curl compares it with the host in the link.
    QCOMPARE(QProcess::execute("openssl",
                 {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                     "-nodes", "-days", "1", "-subj", "/CN=127.0.0.1", "-addext",
                     "subjectAltName=IP:127.0.0.1", "-keyout", privateKey, "-out", certificate}),
        0);
    VideoEnvironment video("test");
    WindowFixture f(false);
    const quint16 port = freePort();
    openWithLiveView(f, port);
    QStringList picks{certificate, privateKey};
    QStringList buttons{"cmdBrowseCertificate", "cmdBrowsePrivateKey"};
    QTimer answerer; // each modal dialog as it comes up: the file choosers, then the options
    // Each tick serves the modal widget that is active then. The expected course is options,
    // certificate chooser, options, key chooser, options; with no buttons left, the last visit
    // accepts. Both lists are used up from the front, so their orders must match.
    QObject::connect(&answerer, &QTimer::timeout, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        if (auto *chooser = qobject_cast<QFileDialog *>(modal); chooser && !picks.isEmpty()) {
            // This is the object name inside Qt's own file dialog; a native chooser would have no
            // such child.
            chooser->findChild<QLineEdit *>("fileNameEdit")->setText(picks.takeFirst());
            // QFileDialog makes accept() protected while it is public in QDialog; the virtual call
            // still runs the file dialog's version.
            static_cast<QDialog *>(chooser)->accept();
        } else if (auto *dialog = qobject_cast<LiveViewDialog *>(modal)) {
            if (buttons.isEmpty())
                dialog->accept();
            else // queued: the chooser's own loop must not run inside this timer's call
                QTimer::singleShot(
                    0, dialog->findChild<QPushButton *>(buttons.takeFirst()), &QPushButton::click);
        }
    });
    answerer.start(20);
    f.window->mnuLiveView_Click();
    answerer.stop();
    QCOMPARE(LiveViewSettings::read().certificateFile, certificate);
    QCOMPARE(LiveViewSettings::read().privateKeyFile, privateKey);
    const QByteArray key = LiveViewSettings::key().key;
    const QString https
        = QStringLiteral("https://127.0.0.1:%1/?key=%2").arg(port).arg(QString(key));
    // Not done through status(), which has no --cacert. Since curl verifies the certificate, a 200
    // shows that the picked pair is in use and that the key is accepted over HTTPS.
    QProcess curl;
    curl.start("curl",
        {"-s", "-o", "/dev/null", "-w", "%{http_code}", "--max-time", "5", "--cacert", certificate,
            https});
    QVERIFY(curl.waitForFinished(10000));
    QCOMPARE(curl.readAllStandardOutput(), QByteArray("200"));
}

void LiveViewWindowTest::portInUseIsReported()
{
    // Holds the port until the test ends, so the live view cannot listen on it. The failure must
    // reach the log and leave no link to hand out.
    QTcpServer holder;
    QVERIFY(holder.listen(QHostAddress::LocalHost));
    WindowFixture f(false);
    openWithLiveView(f, holder.serverPort());
    QVERIFY2(f.log().join('|').contains(
                 QStringLiteral("port %1 is in use by another program").arg(holder.serverPort())),
        qPrintable(f.log().join('|')));
    QVERIFY(f.window->liveLink().isEmpty());
}

// The status log says how many watch when the number changes, but not more than once a minute.
void LiveViewWindowTest::viewersAreCountedAtMostOnceAMinute()
{
    VideoEnvironment video("test");
    WindowFixture f(false);
    const quint16 port = freePort();
    openWithLiveView(f, port);
    const QString stream = QStringLiteral("http://127.0.0.1:%1/stream.mjpg?key=%2")
                               .arg(port)
                               .arg(QString(LiveViewSettings::key().key));
    // The stream stays open, so curl counts as a viewer until it is killed. Its limit of 20
    // seconds outlasts the waits below, at most 5 + 3 seconds, so the number cannot fall in
    // between.
    QProcess first;
    first.start("curl", {"-s", "-o", "/dev/null", "--max-time", "20", stream});
    QTRY_VERIFY_WITH_TIMEOUT(f.log().contains("1 watching the live view"), 5000);
    QProcess second;
    second.start("curl", {"-s", "-o", "/dev/null", "--max-time", "20", stream});
    QTest::qWait(3000); // three looks at the number, all within the minute
    QVERIFY2(!f.log().join('|').contains("2 watching"), qPrintable(f.log().join('|')));
    QCOMPARE(f.log().filter("watching the live view").size(), 1);
    // Both are ended and waited for, since a QProcess should not be destroyed while its program
    // still runs.
    first.kill();
    second.kill();
    first.waitForFinished();
    second.waitForFinished();
}
