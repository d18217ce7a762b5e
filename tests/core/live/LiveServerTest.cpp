#include "LiveServerTest.h"
#include "LiveFixture.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTcpSocket>
#include <QTemporaryDir>

namespace {

// Frames and their size, as ffmpeg's multipart demuxer reads them from the stream for
// `seconds` seconds.
struct Decoded
{
    int frames = 0;
    QString size;
};

Decoded readStream(const QString &url, int seconds)
{
    QProcess ffmpeg;
    // The demuxer would stamp the frames at 25 a second; the clock tells how they came.
    ffmpeg.start("ffmpeg",
        {"-hide_banner", "-nostats", "-use_wallclock_as_timestamps", "1", "-f", "mpjpeg", "-i", url,
            "-t", QString::number(seconds), "-f", "framemd5", "-"});
    ffmpeg.waitForFinished(seconds * 1000 + 15000);
    const QString out = QString::fromUtf8(ffmpeg.readAllStandardOutput());
    const QString err = QString::fromUtf8(ffmpeg.readAllStandardError());
    Decoded decoded;
    for (const QString &line : out.split('\n')) {
        if (!line.isEmpty() && !line.startsWith('#'))
            ++decoded.frames;
    }
    const QRegularExpressionMatch size = QRegularExpression(R"(, (\d+x\d+))").match(err);
    decoded.size = size.captured(1);
    return decoded;
}

} // namespace

void LiveServerTest::everyRequestNeedsTheKey_data()
{
    QTest::addColumn<QStringList>("how");
    QTest::addColumn<int>("status");
    // %1 stands for the address, %2 for the key.
    QTest::newRow("no key") << QStringList{"%1/"} << 401;
    QTest::newRow("empty key") << QStringList{"%1/?key="} << 401;
    QTest::newRow("wrong key") << QStringList{"%1/?key=00000000000000000000000000000000"} << 401;
    QTest::newRow("short key") << QStringList{"%1/?key=%3"} << 401;
    QTest::newRow("key with more") << QStringList{"%1/?key=%2a"} << 401;
    QTest::newRow("key in the link") << QStringList{"%1/?key=%2"} << 200;
    QTest::newRow("key as Basic password") << QStringList{"-u", "anyone:%2", "%1/"} << 200;
    QTest::newRow("wrong Basic password") << QStringList{"-u", "anyone:%3", "%1/"} << 401;
    QTest::newRow("POST, with the key") << QStringList{"-X", "POST", "%1/?key=%2"} << 405;
}

void LiveServerTest::everyRequestNeedsTheKey()
{
    QFETCH(QStringList, how);
    QFETCH(int, status);
    LiveFixture f;
    QCOMPARE(f.start(), QString());
    const QString base = QStringLiteral("http://127.0.0.1:%1").arg(f.server.port());
    QStringList arguments;
    for (const QString &part : how)
        arguments << QString(part)
                         .replace("%1", base)
                         .replace("%2", f.options.key)
                         .replace("%3", f.options.key.left(31));
    const LiveFixture::Answer answer = LiveFixture::curl(arguments);
    QCOMPARE(answer.status, status);
    const QByteArray headers = answer.headers.toLower();
    QVERIFY(headers.contains("cache-control: no-store"));
    QVERIFY(headers.contains("x-content-type-options: nosniff"));
    QVERIFY(!headers.contains("access-control-allow-origin"));
    if (status == 401)
        QVERIFY(headers.contains("www-authenticate: basic realm=\"vuestrel-divo live view\""));
    if (status == 200)
        QVERIFY(answer.body.contains("Garden &lt;&amp;&gt; cam"));
    QVERIFY(!answer.body.contains(f.options.key) || status == 200);
}

void LiveServerTest::routes()
{
    LiveFixture f;
    QCOMPARE(f.start(), QString());
    const LiveFixture::Answer page = LiveFixture::curl({f.url("/")});
    QCOMPARE(page.status, 200);
    QVERIFY(page.headers.toLower().contains("content-type: text/html"));
    QVERIFY(page.body.contains("stream.mjpg?key=" + f.options.key));
    QVERIFY(page.body.contains("snapshot.jpg?key=" + f.options.key));

    const LiveFixture::Answer snapshot = LiveFixture::curl({f.url("/snapshot.jpg")});
    QCOMPARE(snapshot.status, 200);
    QCOMPARE(QImage::fromData(snapshot.body, "JPG").size(), QSize(320, 240));
    QCOMPARE(LiveFixture::curl({f.url("/latest.jpg")}).body, QByteArray("latest-jpeg"));
    f.latest.clear();
    QCOMPARE(LiveFixture::curl({f.url("/latest.jpg")}).status, 404);

    const LiveFixture::Answer head = LiveFixture::curl({"-I", f.url("/stream.mjpg")});
    QCOMPARE(head.status, 200);
    QVERIFY(head.headers.contains("multipart/x-mixed-replace;boundary=vdframe"));
    for (const char *path : {"/index.html", "/../etc/passwd", "/stream.mjpg/x", "//"})
        QCOMPARE(LiveFixture::curl({"--path-as-is", f.url(path)}).status, 404);
}

void LiveServerTest::streamArrivesAtTheRateAndSize()
{
    LiveFixture f;
    QCOMPARE(f.start(), QString());
    QCOMPARE(f.encodes.load(), 0); // nobody watches: nothing is encoded
    const Decoded decoded = readStream(f.url("/stream.mjpg"), 3);
    QCOMPARE(decoded.size, QString("320x240"));
    // 10 frames a second for 3 seconds, give or take the first and the last.
    QVERIFY2(
        decoded.frames >= 27 && decoded.frames <= 32, qPrintable(QString::number(decoded.frames)));
}

void LiveServerTest::oneViewerTooMany()
{
    LiveFixture f(2);
    QCOMPARE(f.start(), QString());
    QProcess first;
    QProcess second;
    for (QProcess *viewer : {&first, &second}) {
        viewer->start("curl", {"-s", "-o", "/dev/null", "--max-time", "20", f.url("/stream.mjpg")});
        QVERIFY(viewer->waitForStarted());
    }
    QVERIFY(QTest::qWaitFor([&] { return f.hub.viewers() == 2; }, 5000));
    const LiveFixture::Answer third = LiveFixture::curl({f.url("/stream.mjpg")});
    QCOMPARE(third.status, 503);
    QVERIFY(third.headers.toLower().contains("retry-after"));
    first.kill();
    first.waitForFinished();
    QVERIFY(QTest::qWaitFor([&] { return f.hub.viewers() == 1; }, 5000));
    QCOMPARE(LiveFixture::curl({"--max-time", "1", f.url("/stream.mjpg")}).status, 200);
    second.kill();
    second.waitForFinished();
}

// A viewer that stops reading keeps at most its one frame; the others see every frame.
void LiveServerTest::stalledReaderCostsTheOthersNothing()
{
    LiveFixture f;
    QCOMPARE(f.start(), QString());
    QTcpSocket stalled;
    stalled.setReadBufferSize(1); // Qt stops reading from the socket: the kernel's buffers fill
    stalled.connectToHost("127.0.0.1", f.server.port());
    QVERIFY(stalled.waitForConnected(5000));
    stalled.write(("GET /stream.mjpg?key=" + f.options.key + " HTTP/1.1\r\nHost: x\r\n\r\n"));
    QVERIFY(stalled.waitForBytesWritten(5000));
    QVERIFY(QTest::qWaitFor([&] { return f.hub.viewers() == 1; }, 5000));
    QTest::qWait(2000); // long enough to fill every buffer on the way
    const Decoded decoded = readStream(f.url("/stream.mjpg"), 3);
    QVERIFY2(decoded.frames >= 27, qPrintable(QString::number(decoded.frames)));
    // The stalled one is still open once the reader's stream has been closed.
    QVERIFY(QTest::qWaitFor([&] { return f.hub.viewers() == 1; }, 5000));
}

void LiveServerTest::wrongKeysLockTheAddressOut()
{
    LiveFixture f;
    QCOMPARE(f.start(), QString());
    for (int i = 0; i < 10; ++i)
        QCOMPARE(LiveFixture::curl({f.url("/", "ffffffffffffffffffffffffffffffff")}).status, 401);
    const LiveFixture::Answer locked = LiveFixture::curl({f.url("/")});
    QCOMPARE(locked.status, 429); // even with the right key, for a minute
    QVERIFY(locked.headers.toLower().contains("retry-after: 60"));
}

void LiveServerTest::newKeyEndsEveryStream()
{
    LiveFixture f;
    QCOMPARE(f.start(), QString());
    QProcess viewer;
    viewer.start("curl", {"-s", "-o", "/dev/null", "--max-time", "20", f.url("/stream.mjpg")});
    QVERIFY(QTest::qWaitFor([&] { return f.hub.viewers() == 1; }, 5000));
    const QByteArray old = f.options.key;
    f.server.setKey(LiveAccessKey::generate());
    QVERIFY(viewer.waitForFinished(3000));
    QCOMPARE(viewer.exitCode(), 0); // the stream ended, it was not cut
    QCOMPARE(LiveFixture::curl({f.url("/", old)}).status, 401);
}

void LiveServerTest::oversizedRequests_data()
{
    QTest::addColumn<QString>("header");
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("status");
    const QString within(7 * 1024, 'a');
    const QString over(9 * 1024, 'a');
    QTest::newRow("headers within 8 KiB") << within << "/" << 200;
    QTest::newRow("headers over 8 KiB") << over << "/" << 431;
    QTest::newRow("headers far over") << QString(300 * 1024, 'a') << "/" << 431;
    QTest::newRow("line within 8 KiB") << ""
                                       << "/" + within << 404;
    QTest::newRow("line over 8 KiB") << ""
                                     << "/" + over << 414;
    QTest::newRow("line far over") << ""
                                   << "/" + QString(300 * 1024, 'a') << 414;
}

void LiveServerTest::oversizedRequests()
{
    QFETCH(QString, header);
    QFETCH(QString, path);
    QFETCH(int, status);
    LiveFixture f;
    QCOMPARE(f.start(), QString());
    QTcpSocket client; // curl cannot take arguments this long
    client.connectToHost("127.0.0.1", f.server.port());
    QVERIFY(client.waitForConnected(5000));
    client.write("GET " + path.toLatin1() + "?key=" + f.options.key + " HTTP/1.1\r\nHost: x\r\n"
        + (header.isEmpty() ? QByteArray() : "X-Big: " + header.toLatin1() + "\r\n") + "\r\n");
    QVERIFY(QTest::qWaitFor([&] { return client.canReadLine(); }, 5000));
    const QByteArray statusLine = client.readLine();
    // What does not fit the server's buffer at all it refuses itself, as one or the other.
    const bool far = header.size() + path.size() > 200'000;
    QVERIFY2(statusLine.startsWith("HTTP/1.1 " + QByteArray::number(status))
            || (far && (statusLine.contains(" 414 ") || statusLine.contains(" 431 "))),
        statusLine.constData());
    QCOMPARE(LiveFixture::curl({f.url("/")}).status, 200); // and the next is served
}

// A client that sends its request a byte at a time (which no idle time-out ever catches)
// holds up no one, and is answered 408 and let go once its time for the headers is up;
// a stream that has been answered runs for as long as its viewer likes.
void LiveServerTest::slowRequestIsAnsweredAndClosed()
{
    LiveFixture f;
    f.options.headerDeadline = std::chrono::milliseconds(2000);
    QCOMPARE(f.start(), QString());
    QTcpSocket slow;
    slow.connectToHost("127.0.0.1", f.server.port());
    QVERIFY(slow.waitForConnected(5000));
    QElapsedTimer timer;
    timer.start();
    const QByteArray request = "GET / HTTP/1.1\r\nHost: x\r\nX-Slow: " + QByteArray(100, 'a');
    for (qsizetype i = 0; i < request.size() && slow.state() == QTcpSocket::ConnectedState; ++i) {
        slow.write(request.mid(i, 1));
        slow.flush();
        if (i == 3)
            QCOMPARE(LiveFixture::curl({f.url("/")}).status, 200); // served meanwhile
        QTest::qWait(100);
    }
    QVERIFY(QTest::qWaitFor([&] { return slow.state() == QTcpSocket::UnconnectedState; }, 3000));
    QVERIFY2(timer.elapsed() < 5000, qPrintable(QString::number(timer.elapsed())));
    QVERIFY2(slow.readAll().startsWith("HTTP/1.1 408 "), "no 408 for the slow client");

    const Decoded decoded = readStream(f.url("/stream.mjpg"), 3); // outlasts the 2 s
    QVERIFY2(decoded.frames >= 27, qPrintable(QString::number(decoded.frames)));
}

// A thousand connections opened at once from one address fill only that address's share;
// a viewer elsewhere is served as before.
void LiveServerTest::connectionFloodLeavesOthersServed()
{
    LiveFixture f;
    QCOMPARE(f.start(), QString());
    std::vector<std::unique_ptr<QTcpSocket>> flood;
    for (int i = 0; i < 1000; ++i) {
        auto socket = std::make_unique<QTcpSocket>();
        socket->bind(QHostAddress("127.0.0.2"));
        socket->connectToHost("127.0.0.1", f.server.port());
        flood.push_back(std::move(socket));
    }
    QTest::qWait(1000);
    const Decoded decoded = readStream(f.url("/stream.mjpg"), 2);
    QVERIFY2(decoded.frames >= 17, qPrintable(QString::number(decoded.frames)));
    QCOMPARE(LiveFixture::curl({f.url("/")}).status, 200);
}

void LiveServerTest::stopEndsStreamsAtOnce()
{
    LiveFixture f;
    QCOMPARE(f.start(), QString());
    QProcess viewer;
    viewer.start("curl", {"-s", "-o", "/dev/null", "--max-time", "20", f.url("/stream.mjpg")});
    QVERIFY(QTest::qWaitFor([&] { return f.hub.viewers() == 1; }, 5000));
    f.server.stop();
    QVERIFY(viewer.waitForFinished(2000));
    QCOMPARE(f.hub.viewers(), 0);
}

void LiveServerTest::portInUseIsNamed()
{
    LiveFixture first;
    QCOMPARE(first.start(), QString());
    LiveFixture second;
    second.options.port = first.server.port();
    const QString error = second.start();
    QVERIFY2(
        error.contains(QString("port %1 is in use").arg(first.server.port())), qPrintable(error));
    QVERIFY(!second.server.running());
}

// HTTPS with the user's own PEM files: a client that trusts the certificate gets the page; a
// plain HTTP request on the same port gets nothing.
void LiveServerTest::httpsWithTheUsersCertificate()
{
    QTemporaryDir pem;
    const QString certificate = pem.filePath("cert.pem");
    const QString privateKey = pem.filePath("key.pem");
    QProcess openssl;
    openssl.start("openssl",
        {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
            "-days", "1", "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1",
            "-keyout", privateKey, "-out", certificate});
    QVERIFY(openssl.waitForFinished(30000) && openssl.exitCode() == 0);
    LiveFixture f;
    f.options.certificateFile = certificate;
    f.options.privateKeyFile = privateKey;
    QCOMPARE(f.start(), QString());
    const QString https = f.url("/").replace("http://", "https://");
    QCOMPARE(LiveFixture::curl({"--cacert", certificate, https}).status, 200);
    QCOMPARE(LiveFixture::curl({https}).status, 0); // not trusted: no answer read
    QCOMPARE(LiveFixture::curl({f.url("/")}).status, 0);
}

// Headless Chromium opens the page with the key in its link and shows the live picture.
void LiveServerTest::browserShowsThePicture()
{
    const QString browser = QStandardPaths::findExecutable("chromium");
    if (browser.isEmpty())
        QSKIP("Chromium is not installed (scripts/deps installs it)");
    LiveFixture f;
    QCOMPARE(f.start(), QString());
    QTemporaryDir profile;
    const QString shot = profile.filePath("shot.png");
    QProcess chromium;
    chromium.start(browser,
        {"--headless", "--no-sandbox", "--disable-gpu",
            "--user-data-dir=" + profile.filePath("profile"), "--window-size=400,400",
            "--timeout=4000", "--screenshot=" + shot, f.url("/")});
    QVERIFY(chromium.waitForFinished(60000));
    const QImage screen(shot);
    QVERIFY2(!screen.isNull(), chromium.readAllStandardError().constData());
    // The fixture's frames are one strong colour each; the page around them is black and
    // its title white. Many pixels of one saturated colour mean the picture is shown.
    int coloured = 0;
    for (int y = 0; y < screen.height(); ++y) {
        for (int x = 0; x < screen.width(); ++x) {
            if (screen.pixelColor(x, y).saturation() > 120)
                ++coloured;
        }
    }
    QVERIFY2(coloured > 20000, qPrintable(QString::number(coloured)));
}
