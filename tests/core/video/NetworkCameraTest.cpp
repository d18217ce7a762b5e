#include "NetworkCameraTest.h"
#include "VideoFixtures.h"

#include "CameraServerProcess.h"
#include "video/NetworkAddress.h"
#include "video/NetworkCameraDevice.h"

#include <QElapsedTimer>
#include <QTcpServer>
#include <QTest>

#include <thread>

using namespace std::chrono_literals;

namespace {

// Short limits, so that a loss shows in seconds; the program's own are 10 s.
NetworkStream::Options quick(bool overUdp = false)
{
    return {overUdp, 3000ms, 2000ms, 100ms};
}

// The same colour, give or take what a camera's encoding does to it (JPEG halves the
// colour's resolution and rounds it coarsely).
bool alike(QRgb a, QColor b)
{
    return qAbs(qRed(a) - b.red()) < 24 && qAbs(qGreen(a) - b.green()) < 24
        && qAbs(qBlue(a) - b.blue()) < 24;
}

// A network camera behind the video component, driven by hand as the window's timer does,
// with the lines it reports.
struct Camera
{
    NetworkCameraDevice *device = nullptr;
    std::unique_ptr<VideoCapture> capture;
    QStringList lines;

    explicit Camera(const QString &address, NetworkStream::Options options = quick(),
        const QString &user = {}, const QString &password = {})
    {
        capture = std::make_unique<VideoCapture>(
            [=, this] {
                auto made = std::make_unique<NetworkCameraDevice>(address, user, password, options);
                device = made.get();
                return made;
            },
            &VideoCapture::monotonicMs, false);
        QObject::connect(capture.get(), &VideoCapture::sourceLost,
            [this](const QString &line) { lines << line; });
        QObject::connect(capture.get(), &VideoCapture::sourceReconnected,
            [this](const QString &line) { lines << line; });
    }

    VideoStatus connect(QSize size = {320, 240})
    {
        VideoStatus status = capture->Connected(true);
        qint32 width = size.width(), height = size.height();
        if (status)
            status = capture->SetFrameSize(width, height);
        if (status)
            status = capture->Preview(true);
        return status;
    }

    // Ticks as the preview timer would until `done`, or the time is up.
    bool tickUntil(const std::function<bool()> &done, int timeoutMs)
    {
        QElapsedTimer timer;
        timer.start();
        while (!done() && timer.elapsed() < timeoutMs) {
            capture->tick();
            QTest::qWait(30);
        }
        return done();
    }
};

} // namespace

void NetworkCameraTest::addressesAreCheckedAndShownWithoutThePassword_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown"); // empty: refused
    QTest::newRow("rtsp") << "rtsp://192.0.2.7:554/stream1"
                          << "rtsp://192.0.2.7:554/stream1";
    QTest::newRow("scheme in capitals") << "RTSP://192.0.2.7/live"
                                        << "rtsp://192.0.2.7/live";
    QTest::newRow("password in the user part") << "rtsp://admin:s3cret@192.0.2.7/h264"
                                               << "rtsp://admin:***@192.0.2.7/h264";
    QTest::newRow("password in the query")
        << "http://192.0.2.7/cgi-bin/snapshot.cgi?user=admin&pwd=s3cret&chn=1"
        << "http://192.0.2.7/cgi-bin/snapshot.cgi?user=admin&pwd=***&chn=1";
    QTest::newRow("https stills") << "https://cam.example/snap.jpg"
                                  << "https://cam.example/snap.jpg";
    QTest::newRow("no host") << "rtsp:///stream"
                             << "";
    QTest::newRow("another scheme") << "ftp://192.0.2.7/cam"
                                    << "";
    QTest::newRow("not an address") << "rtsp://ad min:pw@/"
                                    << "";
}

void NetworkCameraTest::addressesAreCheckedAndShownWithoutThePassword()
{
    QFETCH(QString, text);
    QFETCH(QString, shown);
    QVERIFY(NetworkAddress::isNetworkChoice(text));
    QString reason;
    const std::optional<NetworkAddress> address = NetworkAddress::parse(text, &reason);
    QCOMPARE(address ? address->shown() : QString(), shown);
    QVERIFY(!reason.contains("s3cret"));
    QCOMPARE(reason.isEmpty(), address.has_value());
    if (address)
        QVERIFY(address->forLibrary().contains("s3cret") == text.contains("s3cret"));
    // A user and password given apart, as the settings keep them, go to the library only.
    const auto withLogin = NetworkAddress::parse(text, nullptr, "viewer", "k3y-pass");
    if (withLogin) {
        QVERIFY(withLogin->forLibrary().contains("viewer:k3y-pass@"));
        QVERIFY(!withLogin->shown().contains("k3y-pass"));
    }
}

void NetworkCameraTest::captureMatchesTheStream_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("overUdp");
    QTest::newRow("RTSP, H.264 over TCP") << "rtsp" << QStringList{} << "/cam" << false;
    QTest::newRow("RTSP, H.264 over UDP") << "rtsp" << QStringList{} << "/cam" << true;
    QTest::newRow("RTSP, H.265") << "rtsp" << QStringList{"--codec", "h265"} << "/cam" << false;
    QTest::newRow("MJPEG over HTTP") << "http" << QStringList{} << "/stream.mjpg" << false;
    QTest::newRow("stills over HTTP") << "http" << QStringList{} << "/snapshot.jpg" << false;
}

// The picture comes at the size chosen in the program, whatever the camera sends, and a
// second capture is a new picture, not the first one again.
void NetworkCameraTest::captureMatchesTheStream()
{
    QFETCH(QString, kind);
    QFETCH(QStringList, arguments);
    QFETCH(QString, path);
    QFETCH(bool, overUdp);
    const QColor colour(0x20, 0x80, 0xe0);
    CameraServerProcess server(kind, arguments + QStringList{"--colour", "2080e0"});
    QVERIFY2(server.isRunning(), qPrintable(server.failure()));
    Camera camera(server.url(path), quick(overUdp));
    QVERIFY(camera.connect({320, 240}));
    for (int shot = 0; shot < 2; ++shot) {
        const VideoResult<QImage> frame = camera.capture->GrabFrame();
        QVERIFY2(frame, qPrintable(frame.error()));
        QCOMPARE(frame.value().size(), QSize(320, 240));
        QVERIFY2(
            alike(centre(frame.value()), colour), qPrintable(QColor(centre(frame.value())).name()));
    }
    QVERIFY(camera.lines.isEmpty());
}

void NetworkCameraTest::passwordIsAskedFor_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("path");
    QTest::newRow("RTSP") << "rtsp"
                          << "/cam";
    QTest::newRow("MJPEG over HTTP") << "http"
                                     << "/stream.mjpg";
}

void NetworkCameraTest::passwordIsAskedFor()
{
    QFETCH(QString, kind);
    QFETCH(QString, path);
    CameraServerProcess server(kind, {"--user", "cam", "--password", "right-pass"});
    QVERIFY2(server.isRunning(), qPrintable(server.failure()));
    Camera wrong(server.url(path), quick(), "cam", "wrong-pass");
    QVERIFY(wrong.connect());
    QVERIFY(wrong.tickUntil([&] { return !wrong.lines.isEmpty(); }, 8000));
    QCOMPARE(wrong.lines.size(), 1);
    QVERIFY2(wrong.lines[0].startsWith("Video source lost: ")
            && wrong.lines[0].endsWith("the camera refused the user name or password"),
        qPrintable(wrong.lines[0]));
    QVERIFY(!wrong.lines[0].contains("wrong-pass"));
    QVERIFY(!wrong.capture->GrabFrame());

    Camera right(server.url(path), quick(), "cam", "right-pass");
    QVERIFY(right.connect());
    const VideoResult<QImage> frame = right.capture->GrabFrame();
    QVERIFY2(frame, qPrintable(frame.error()));
}

void NetworkCameraTest::badSourcesGiveOneClearLine_data()
{
    QTest::addColumn<QString>("address"); // %1: the HTTP camera's port, %2: a silent one's
    QTest::addColumn<QString>("line");
    QTest::newRow("malformed") << "rtsp://"
                               << "Not a camera address";
    QTest::newRow("another scheme") << "ftp://127.0.0.1/cam"
                                    << "not ftp://";
    QTest::newRow("nothing listens") << "rtsp://127.0.0.1:1/cam"
                                     << "nothing answers at that address and port";
    QTest::newRow("never answers") << "rtsp://127.0.0.1:%2/cam"
                                   << "the camera did not answer within 3 s";
    QTest::newRow("a web page") << "http://127.0.0.1:%1/page.html"
                                << "the camera sent text/html, not video";
    QTest::newRow("no video") << "http://127.0.0.1:%1/sound.wav"
                              << "the stream has no video";
    QTest::newRow("noise") << "http://127.0.0.1:%1/garbage.jpg"
                           << "";
    QTest::newRow("no such stream") << "http://127.0.0.1:%1/missing.mjpg"
                                    << "404 Not Found";
}

// One line each, whether the address is refused at once or the camera fails afterwards
// (then it is a loss, with the reason), and no picture but the no-video one; trying again
// in the background adds no more lines.
void NetworkCameraTest::badSourcesGiveOneClearLine()
{
    QFETCH(QString, address);
    QFETCH(QString, line);
    CameraServerProcess server("http");
    QVERIFY2(server.isRunning(), qPrintable(server.failure()));
    QTcpServer silent; // accepts connections and never says a word
    QVERIFY(silent.listen(QHostAddress::LocalHost));
    Camera camera(QString(address)
                      .replace("%1", QString::number(server.port()))
                      .replace("%2", QString::number(silent.serverPort())));
    const VideoStatus connected = camera.connect();
    if (!connected) {
        QVERIFY2(connected.error().contains(line), qPrintable(connected.error()));
        return;
    }
    QVERIFY(camera.tickUntil([&] { return !camera.lines.isEmpty(); }, 8000));
    QVERIFY2(camera.lines[0].startsWith("Video source lost: ") && camera.lines[0].contains(line),
        qPrintable(camera.lines[0]));
    QVERIFY(!camera.capture->GrabFrame());
    camera.tickUntil([] { return false; }, 2500); // a retry or two meanwhile
    QCOMPARE(camera.lines.size(), 1);
}

// Killed and started again: lost once, no picture in the gap, reconnected once.
void NetworkCameraTest::lostCameraComesBack()
{
    CameraServerProcess server("rtsp");
    QVERIFY2(server.isRunning(), qPrintable(server.failure()));
    Camera camera(server.url());
    QVERIFY(camera.connect());
    QVERIFY(camera.capture->GrabFrame());
    server.kill();
    QVERIFY(camera.tickUntil([&] { return camera.capture->isLost(); }, 6000));
    QCOMPARE(camera.lines.size(), 1);
    QVERIFY2(camera.lines[0].startsWith("Video source lost"), qPrintable(camera.lines[0]));
    QCOMPARE(camera.capture->GrabFrame().error(), VideoCapture::lostMessage());
    QVERIFY(server.restart());
    QVERIFY(camera.tickUntil([&] { return !camera.capture->isLost(); }, 20000));
    QCOMPARE(camera.lines, (QStringList{camera.lines[0], "Video source reconnected"}));
    const VideoResult<QImage> frame = camera.capture->GrabFrame();
    QVERIFY2(frame, qPrintable(frame.error()));
}

// A camera that keeps the connection but sends nothing is lost once the stall limit is up,
// and a capture meanwhile gets no picture rather than the last one.
void NetworkCameraTest::stallCountsAsLost()
{
    CameraServerProcess server("http");
    QVERIFY2(server.isRunning(), qPrintable(server.failure()));
    Camera camera(server.url("/stream.mjpg"));
    QVERIFY(camera.connect());
    QVERIFY(camera.capture->GrabFrame());
    server.pause();
    QElapsedTimer timer;
    timer.start();
    QTest::qWait(300);
    QVERIFY(!camera.capture->GrabFrame()); // nothing new comes, and the last is not given
    QVERIFY(camera.tickUntil([&] { return camera.capture->isLost(); }, 6000));
    QVERIFY2(timer.elapsed() < 4500, qPrintable(QString::number(timer.elapsed())));
    QCOMPARE(camera.lines.size(), 1);
    QVERIFY2(camera.lines[0].endsWith("no picture from the camera for 2 s"),
        qPrintable(camera.lines[0]));
    server.resume();
    QVERIFY(camera.tickUntil([&] { return !camera.capture->isLost(); }, 15000));
    QVERIFY(camera.capture->GrabFrame());
}

void NetworkCameraTest::sizeChangeMidStreamKeepsWorking()
{
    CameraServerProcess server("rtsp", {"--colour", "e04020"});
    QVERIFY2(server.isRunning(), qPrintable(server.failure()));
    Camera camera(server.url());
    QVERIFY(camera.connect({640, 480}));
    QVERIFY(camera.capture->GrabFrame());
    QVERIFY(camera.device->info().busInfo.endsWith("640x480"));
    server.halveThePicture();
    QVERIFY(camera.tickUntil(
        [&] {
            camera.capture->GrabFrame();
            return camera.device->info().busInfo.endsWith("320x240");
        },
        5000));
    const VideoResult<QImage> frame = camera.capture->GrabFrame();
    QVERIFY2(frame, qPrintable(frame.error()));
    QCOMPARE(frame.value().size(), QSize(640, 480));
    QVERIFY(alike(centre(frame.value()), QColor(0xe0, 0x40, 0x20)));
    QVERIFY(camera.lines.isEmpty());
}

// A camera that never answers holds up neither a waiting capture once a stop is asked
// for (SIGTERM raises the flag) nor the closing of the device.
void NetworkCameraTest::closeAndAbortEndAPendingOpen()
{
    QTcpServer silent;
    QVERIFY(silent.listen(QHostAddress::LocalHost));
    NetworkCameraDevice device(QStringLiteral("rtsp://127.0.0.1:%1/cam").arg(silent.serverPort()));
    std::atomic_bool stop = false;
    device.abortWhen(&stop);
    QVERIFY(device.open());
    QVERIFY(device.startStreaming());
    std::thread raiser([&] {
        std::this_thread::sleep_for(300ms);
        stop = true;
    });
    QElapsedTimer timer;
    timer.start();
    QVERIFY(!device.waitForFrame(0, 2000)); // would wait the whole 10 s for the open
    raiser.join();
    QVERIFY2(timer.elapsed() < 1500, qPrintable(QString::number(timer.elapsed())));

    NetworkCameraDevice other(QStringLiteral("rtsp://127.0.0.1:%1/cam").arg(silent.serverPort()));
    QVERIFY(other.open());
    QTest::qWait(300);
    timer.restart();
    other.close();
    QVERIFY2(timer.elapsed() < 2000, qPrintable(QString::number(timer.elapsed())));
}
