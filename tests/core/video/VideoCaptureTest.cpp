/*
 * Checks VideoCapture, the layer that the rest of the program talks to, over both a drawn source
 * and a faked camera. A capture is built from a factory that makes the device and a clock in
 * milliseconds; both come from the test, and so do the calls to tick(), which drive the preview,
 * notice a lost source and retry it. Most tests go through connect() first, because sizes and
 * preview are refused until the source is connected. Time passes through advance(), which can
 * leave the picture's own clock behind to imitate a stall.
 */
#include "VideoCaptureTest.h"

#include <QTest>

void VideoCaptureTest::init()
{
    // Two clocks that start level: m_ms is the time VideoCapture sees, m_patternMs the time the
    // pattern is drawn for.
    m_ms = m_patternMs = 1000;
    m_patternFollows = true;
}

void VideoCaptureTest::advance(qint64 ms)
{
    m_ms += ms;
    // With this switched off, time goes on for the capture while the pattern stands still, which
    // looks just like a camera that has stopped sending.
    if (m_patternFollows)
        m_patternMs += ms;
}

std::unique_ptr<VideoCapture> VideoCaptureTest::patternCapture(const QString &options)
{
    // The options are captured by value, since the factory can be called long after this function
    // and its argument are gone.
    auto factory = [this, options] {
        return std::make_unique<TestPatternDevice>(
            options, [this] { return testEpoch.addMSecs(m_patternMs); });
    };
    return std::make_unique<VideoCapture>(
        factory, [this] { return m_ms; }, false);
}

std::unique_ptr<VideoCapture> VideoCaptureTest::cameraCapture(
    std::shared_ptr<FakeV4l2Driver> driver)
{
    // The factory shares the driver with the test, so frames pushed or a plug pulled by the test
    // reach the device inside the capture.
    auto factory = [driver] { return std::make_unique<V4l2Device>("/dev/video0", driver); };
    return std::make_unique<VideoCapture>(
        factory, [this] { return m_ms; }, false);
}

// The order is needed: SetFrameSize() and Preview() both refuse before Connected(true). The size
// arguments are plain copies because SetFrameSize() writes the applied size back into them.
void VideoCaptureTest::connect(VideoCapture &capture, qint32 width, qint32 height)
{
    QCOMPARE(capture.DeviceCount(), 1);
    QVERIFY(capture.Connected(true));
    QVERIFY(capture.SetFrameSize(width, height));
    const VideoStatus preview = capture.Preview(true);
    QVERIFY2(preview, qPrintable(preview.error()));
}

void VideoCaptureTest::withoutADeviceEverythingRefuses()
{
    // This factory makes no device. The capture must take the null pointer, refuse with a message
    // where a source is needed, and still survive tick() and a disconnect.
    VideoCapture capture([] { return nullptr; }, [] { return 0; }, false);
    capture.InitialOption(false);
    QCOMPARE(capture.DeviceCount(), 0);
    QCOMPARE(capture.Connected(true).error(), "No video source");
    qint32 width = 160, height = 120;
    QVERIFY(capture.SetFrameSize(width, height)); // the connection calls it all the same
    QCOMPARE(QSize(width, height), QSize(160, 120));
    QVERIFY(!capture.Preview(true));
    QVERIFY(capture.GrabFrame().error().contains("No video source"));
    QVERIFY(!capture.CopyFrameToClipboard());
    QVERIFY(capture.controls().isEmpty());
    QVERIFY(capture.modes().isEmpty());
    QVERIFY(!capture.setControl(V4L2_CID_BRIGHTNESS, 1));
    // Cleared first, so that finding 160x120 proves GetFrameSize() wrote it.
    width = height = 0;
    QVERIFY(capture.GetFrameSize(width, height));
    QCOMPARE(QSize(width, height), QSize(160, 120));
    capture.tick();
    QVERIFY(capture.Connected(false));
}

void VideoCaptureTest::connectsSizesAndGrabs()
{
    auto capture = patternCapture();
    qint32 width = 320, height = 240;
    QVERIFY(!capture->SetFrameSize(width, height)); // not connected yet
    QVERIFY(!capture->Preview(true));
    connect(*capture, 320, 240);
    const VideoResult<QImage> frame = capture->GrabFrame();
    QVERIFY2(frame, qPrintable(frame.error()));
    QCOMPARE(frame.value().size(), QSize(320, 240));

    width = 3;
    height = 3; // clamped by the device: the caller sees what it applied
    QVERIFY(capture->SetFrameSize(width, height));
    QCOMPARE(QSize(width, height), QSize(32, 24));
    QCOMPARE(capture->GrabFrame().value().size(), QSize(32, 24));
    // Asked for again from zero: the remembered size must be the applied 32x24, not the 3x3 that
    // was wanted.
    width = height = 0;
    QVERIFY(capture->GetFrameSize(width, height));
    QCOMPARE(QSize(width, height), QSize(32, 24));

    QVERIFY(capture->Connected(false));
    QVERIFY(!capture->GrabFrame());
    // Disconnecting ends the preview too; no separate Preview(false) is needed.
    QVERIFY(!capture->isPreviewing());
}

void VideoCaptureTest::refusedSizeComesBackUnchanged()
{
    auto capture = patternCapture(QStringLiteral("sizes=160x120,320x240"));
    connect(*capture, 320, 240);
    // 240x180 is not in the list, so the call succeeds, the arguments come back as 320x240, and
    // frames keep that size.
    qint32 width = 240, height = 180;
    QVERIFY(capture->SetFrameSize(width, height));
    QCOMPARE(QSize(width, height), QSize(320, 240));
    QCOMPARE(capture->GrabFrame().value().size(), QSize(320, 240));
}

void VideoCaptureTest::previewSignalsEachNewFrameOnce()
{
    auto capture = patternCapture();
    connect(*capture, 160, 120);
    QSignalSpy frames(capture.get(), &VideoCapture::frameReady);
    capture->tick();
    capture->tick(); // no time passed: same frame, no signal
    QCOMPARE(frames.size(), 1);
    QCOMPARE(frames[0][0].value<QImage>().size(), QSize(160, 120));
    QCOMPARE(capture->previewFrame(), frames[0][0].value<QImage>());
    // The period is a whole number of milliseconds, rounded down: 33 at 30 frames per second. One
    // more makes 34, just past the true 33.3, so a new frame is due.
    advance(capture->framePeriodMs() + 1);
    capture->tick();
    QCOMPARE(frames.size(), 2);
    QVERIFY(frames[1][0].value<QImage>() != frames[0][0].value<QImage>());

    QVERIFY(capture->Preview(false));
    // A second would bring many new frames; with the preview off, none of them may be signalled.
    advance(1000);
    capture->tick();
    QCOMPARE(frames.size(), 2);
    QVERIFY(capture->previewFrame().isNull());
}

// Drawing the captions on a grabbed frame must copy nothing, so no device keeps a share of
// it; a second grab in the same frame period still gets a picture.
void VideoCaptureTest::grabbedFrameIsTheCallersAlone()
{
    auto pattern = patternCapture();
    connect(*pattern, 160, 120);
    const QImage first = pattern->GrabFrame().value();
    // A detached image shares its pixels with nobody, so painting on it makes no copy.
    QVERIFY(first.isDetached());
    const QImage again = pattern->GrabFrame().value();
    QVERIFY(again.isDetached());
    QCOMPARE(again, first); // the same frame, painted anew

    auto driver = std::make_shared<FakeV4l2Driver>();
    auto camera = cameraCapture(driver);
    connect(*camera, 160, 120);
    driver->pushColour(Qt::red);
    const VideoResult<QImage> red = camera->GrabFrame();
    QVERIFY2(red, qPrintable(red.error()));
    QVERIFY(red.value().isDetached());
    QVERIFY(near(centre(red.value()), Qt::red));
    driver->pushColour(Qt::blue);
    // The clock has not moved, but the red picture was given away whole, so this grab has to fetch
    // the next frame from the driver.
    const VideoResult<QImage> blue = camera->GrabFrame();
    QVERIFY2(blue, qPrintable(blue.error()));
    QVERIFY(near(centre(blue.value()), Qt::blue));
}

void VideoCaptureTest::grabbedFrameIsAtMostOneFramePeriodOld()
{
    auto driver = std::make_shared<FakeV4l2Driver>();
    auto capture = cameraCapture(driver);
    connect(*capture, 160, 120);
    QSignalSpy frames(capture.get(), &VideoCapture::frameReady);
    driver->pushColour(Qt::red);
    // Frames cross from the capture thread in real time, which the test's clock does not control.
    // So the tick is repeated until the signal has come, and the lambda runs anew at each try.
    QTRY_VERIFY([&] { // the preview shows the first frame
        capture->tick();
        return frames.size() == 1;
    }());
    // No time has passed on the test's clock, so the frame already shown is fresh enough to be
    // handed out.
    QCOMPARE(near(centre(capture->GrabFrame().value()), Qt::red), true);

    // The red frame is now older than a frame period; the grab must wait for the next one.
    advance(capture->framePeriodMs() + 1);
    // Pushed before the grab, because the grab blocks this thread while it waits and nothing else
    // would deliver a frame.
    driver->pushColour(Qt::blue);
    QVERIFY(near(centre(capture->GrabFrame().value()), Qt::blue));
}

void VideoCaptureTest::copiesTheFrameToTheClipboard()
{
    auto capture = patternCapture();
    QVERIFY(!capture->CopyFrameToClipboard());
    connect(*capture, 240, 180);
    // Emptied first, so that an older picture cannot pass for the copied one.
    QGuiApplication::clipboard()->clear();
    QVERIFY(capture->CopyFrameToClipboard());
    const QImage copied = QGuiApplication::clipboard()->image();
    QCOMPARE(copied.size(), QSize(240, 180));
    // The clipboard may hand the image back in another format, so it is converted before
    // comparing. The clock has stood still, so the new grab shows the same picture.
    QCOMPARE(copied.convertToFormat(QImage::Format_RGB32), capture->GrabFrame().value());
}

void VideoCaptureTest::offersTheDialogsTheirData()
{
    auto capture = patternCapture();
    connect(*capture, 160, 120);
    QCOMPARE(capture->controls().size(), 7);
    // 300 is held at 255, as on the device itself; the second entry of the list is the contrast
    // and must show the new value.
    QCOMPARE(capture->setControl(V4L2_CID_CONTRAST, 300).value(), 255);
    QCOMPARE(capture->controls()[1].value, 255);

    const QList<VideoMode> modes = capture->modes();
    QVERIFY(!modes.isEmpty());
    const VideoMode chosen = modes.last();
    const VideoResult<QSize> applied = capture->applyMode(chosen);
    QCOMPARE(applied.value(), chosen.size);
    QCOMPARE(capture->currentMode(), chosen);
    qint32 width = 0, height = 0;
    capture->GetFrameSize(width, height);
    QCOMPARE(QSize(width, height), chosen.size);
    // Whole-number division: 1000 / 15 gives 66 ms.
    QCOMPARE(capture->framePeriodMs(), 1000 / 15);
    // The preview was on before the mode changed and must still be running, since the test does
    // not start it again.
    QCOMPARE(capture->GrabFrame().value().size(), chosen.size);
}

void VideoCaptureTest::stalledSourceIsLostAndComesBack()
{
    auto capture = patternCapture();
    connect(*capture, 320, 240);
    QSignalSpy lost(capture.get(), &VideoCapture::sourceLost);
    QSignalSpy back(capture.get(), &VideoCapture::sourceReconnected);
    // Lets the capture see a frame at the current time; the stall is measured from here.
    capture->tick();
    m_patternFollows = false; // the picture freezes while time goes on
    // Exactly at the limit the source still counts as present. One millisecond more, below, and it
    // is lost.
    advance(VideoCapture::stallTimeoutMs);
    capture->tick();
    QCOMPARE(lost.size(), 0);
    advance(1);
    capture->tick();
    capture->tick();
    QCOMPARE(lost.size(), 1); // once, however often it is asked
    QCOMPARE(lost[0][0].toString(), "Video source lost");
    QVERIFY(capture->isLost());
    QCOMPARE(capture->GrabFrame().error(), "Video source lost"); // no stale frame
    QVERIFY(capture->previewFrame().isNull());

    qint32 width = 640, height = 480; // wanted meanwhile: applied on the way back
    // The call fails while the source is lost, yet the size is remembered: the frames after the
    // reconnect are 640x480, not the earlier 320x240.
    QVERIFY(!capture->SetFrameSize(width, height));
    m_patternFollows = true;
    // Retries keep their distance from the loss: one millisecond short of the interval nothing is
    // tried, and at the full interval the source is back.
    advance(VideoCapture::retryIntervalMs - 1);
    capture->tick();
    QCOMPARE(back.size(), 0);
    advance(1);
    capture->tick();
    QCOMPARE(back.size(), 1);
    QCOMPARE(back[0][0].toString(), "Video source reconnected");
    QCOMPARE(capture->GrabFrame().value().size(), QSize(640, 480));
}

void VideoCaptureTest::unpluggedCameraIsLostAndReconnects()
{
    auto driver = std::make_shared<FakeV4l2Driver>();
    auto capture = cameraCapture(driver);
    connect(*capture, 320, 240);
    QSignalSpy lost(capture.get(), &VideoCapture::sourceLost);
    QSignalSpy back(capture.get(), &VideoCapture::sourceReconnected);
    driver->pushColour(Qt::green);
    QVERIFY(capture->GrabFrame());

    driver->unplug();
    advance(capture->framePeriodMs() + 1); // the green frame is stale now
    QCOMPARE(capture->GrabFrame().error(), "Video source lost"); // the grab notices the loss
    QCOMPARE(lost.size(), 1);
    capture->tick();
    QCOMPARE(lost.size(), 1);
    // The node is closed at the loss itself, not at the next attempt, so the camera can be opened
    // afresh.
    QCOMPARE(driver->openDescriptors(), 0);

    advance(VideoCapture::retryIntervalMs);
    capture->tick(); // still unplugged: tries, fails quietly
    // Two openings: the first connection and the single retry. A failed attempt is recorded as
    // well, but gives no signal.
    QCOMPARE(driver->calls().filter("open ").size(), 2);
    QCOMPARE(back.size(), 0);

    driver->replug();
    advance(VideoCapture::retryIntervalMs);
    capture->tick();
    QCOMPARE(back.size(), 1);
    // The reconnect sets the earlier size again and resumes streaming without a new call from the
    // caller.
    QCOMPARE(driver->calls().filter("S_FMT").last(), "S_FMT 320x240");
    QVERIFY(driver->streaming());
    driver->pushColour(Qt::blue);
    QVERIFY(near(centre(capture->GrabFrame().value()), Qt::blue));
}

void VideoCaptureTest::shutsDownWhileStreaming()
{
    // The test keeps its own share of the driver, so the driver can still be questioned after the
    // capture is gone.
    auto driver = std::make_shared<FakeV4l2Driver>();
    auto capture = cameraCapture(driver);
    connect(*capture, 160, 120);
    driver->pushColour(Qt::red);
    QVERIFY(capture->GrabFrame());
    capture.reset(); // the capture thread is joined, buffers unmapped, the node closed
    QVERIFY(!driver->streaming());
    QCOMPARE(driver->mappedBuffers(), 0);
    QCOMPARE(driver->openDescriptors(), 0);
}

void VideoCaptureTest::choosesTheDeviceFromTheChoiceText_data()
{
    QTest::addColumn<QString>("choice");
    QTest::addColumn<QString>("name"); // empty: no device
    QTest::newRow("none") << "none"
                          << "";
    QTest::newRow("test") << "test"
                          << "Test pattern";
    // Whatever follows \"test:\" is passed on as the pattern's options.
    QTest::newRow("test with options") << "test:sizes=160x120"
                                       << "Test pattern";
    // Other text is taken as a device path. The device is made and named but not opened, so no
    // such node has to exist.
    QTest::newRow("a path") << "/dev/video7"
                            << "/dev/video7";
}

void VideoCaptureTest::choosesTheDeviceFromTheChoiceText()
{
    QFETCH(QString, choice);
    QFETCH(QString, name);
    auto seam = std::make_shared<FakeV4l2Driver>();
    const auto device = VideoDeviceFactory::create(
        choice, [] { return testEpoch; }, seam);
    // A null device stands for \"none\" and is compared as an empty name.
    QCOMPARE(device ? device->name() : QString(), name);
    if (choice.startsWith("test:")) {
        QVERIFY(device->open());
        // Shows that the options arrived: 320x240 is not in the list, so the one listed size,
        // 160x120, stays.
        QCOMPARE(device->setFrameSize(QSize(320, 240)).value(), QSize(160, 120));
    }
}
