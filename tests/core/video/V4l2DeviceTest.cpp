/*
 * Checks V4l2Device against FakeV4l2Driver, which plays the kernel's part and records the calls
 * made to it. init() gives each test a new pair; a test then sets a switch on the driver, such as
 * inUseElsewhere, works the device, and looks at both sides: the results it returns, and the
 * descriptors, mapped buffers and call list the driver holds. Frames pushed into the driver come
 * out through waitForFrame() and newestFrame(). The last test leaves the fake out and goes to the
 * real system.
 */
#include "V4l2DeviceTest.h"

#include <QTest>

// Qt Test calls this before each test function and each data row, so driver switches and recorded
// calls do not carry over.
void V4l2DeviceTest::init()
{
    // The old device goes first, while m_driver still holds the driver it worked on.
    m_device.reset();
    m_driver = std::make_shared<FakeV4l2Driver>();
    m_device = std::make_unique<V4l2Device>(QStringLiteral("/dev/video0"), m_driver);
}

// A failed check in here ends this helper, not the test that called it; the test goes on and may
// report further failures.
void V4l2DeviceTest::openAt(QSize size)
{
    QVERIFY(m_device->open());
    const VideoResult<QSize> applied = m_device->setFrameSize(size);
    QVERIFY2(applied, qPrintable(applied.error()));
}

void V4l2DeviceTest::opensOnlyCaptureNodes()
{
    QVERIFY(m_device->open());
    QCOMPARE(m_device->info().card, "Scripted Camera");
    QCOMPARE(m_device->info().deviceCaps, quint32(V4L2_CAP_VIDEO_CAPTURE | V4L2_CAP_STREAMING));
    QVERIFY(V4l2Device::isCaptureNode(*m_driver, "/dev/video0"));
    m_device->close();
    // Zero shows that neither open() nor isCaptureNode() left a descriptor behind.
    QCOMPARE(m_driver->openDescriptors(), 0);

    m_driver->captureNode = false; // the device can capture, this node cannot
    // An open() that fails has to close the node itself: the count must be zero again without a
    // call to close().
    const VideoStatus status = m_device->open();
    QVERIFY(!status);
    QVERIFY(!m_device->isOpen());
    QCOMPARE(m_driver->openDescriptors(), 0);
    QVERIFY(!V4l2Device::isCaptureNode(*m_driver, "/dev/video0"));

    m_driver->unplug();
    QVERIFY(m_device->open().error().contains("/dev/video0"));
}

void V4l2DeviceTest::retriesInterruptedCalls()
{
    // Set before openAt(), so the interruptions fall on the first calls made while opening. The
    // device has to repeat them; passing the first failure on would make openAt() fail.
    m_driver->interruptNextIoctls = 3;
    openAt(QSize(320, 240));
    QCOMPARE(m_device->frameSize(), QSize(320, 240));
}

void V4l2DeviceTest::enumeratesFormatsSizesAndRates()
{
    QVERIFY(m_device->modes().isEmpty()); // closed
    QVERIFY(m_device->open());
    const QList<VideoMode> modes = m_device->modes();
    // Three sizes in one format and two in the other, each at two rates, make ten entries.
    QCOMPARE(modes.size(), (3 + 2) * 2);
    // The last two numbers are the frame interval as a fraction of a second: 1/30 means 30 frames
    // per second, and 1/15 below gives 15.
    const VideoMode first{V4L2_PIX_FMT_RGB24, "RGB3", QSize(160, 120), 1, 30};
    QCOMPARE(modes.first(), first);
    const VideoMode last{V4L2_PIX_FMT_MJPEG, "Motion-JPEG", QSize(1280, 720), 1, 15};
    QCOMPARE(modes.last(), last);
    QCOMPARE(last.framesPerSecond(), 15.0);
}

void V4l2DeviceTest::keepsTheSizeTheDriverWritesBack_data()
{
    QTest::addColumn<bool>("refuse");
    QTest::addColumn<QSize>("wanted");
    QTest::addColumn<QSize>("applied");
    QTest::newRow("offered size") << false << QSize(320, 240) << QSize(320, 240);
    QTest::newRow("snapped to nearest") << false << QSize(300, 200) << QSize(320, 240);
    // Here the driver returns an error instead of a nearby size. The device must turn that into a
    // success that reports 160x120, the size openAt() had set.
    QTest::newRow("refused: old size stays") << true << QSize(300, 200) << QSize(160, 120);
}

void V4l2DeviceTest::keepsTheSizeTheDriverWritesBack()
{
    QFETCH(bool, refuse);
    QFETCH(QSize, wanted);
    QFETCH(QSize, applied);
    openAt(QSize(160, 120));
    // Switched after openAt(), so that the starting size is in place before refusals begin.
    m_driver->refuseUnlistedSizes = refuse;
    const VideoResult<QSize> result = m_device->setFrameSize(wanted);
    QVERIFY2(result, qPrintable(result.error()));
    QCOMPARE(result.value(), applied);
    QCOMPARE(m_device->frameSize(), applied);
    const FrameLayout layout = m_device->layout();
    QCOMPARE(layout.pixelFormat, quint32(V4L2_PIX_FMT_RGB24));
    // The line length comes from the driver and may exceed the picture: 320 pixels of 3 bytes are
    // 960, plus the padding.
    QCOMPARE(layout.bytesPerLine, applied.width() * 3 + m_driver->rowPadding);
    const QStringList calls = m_driver->calls();
    QVERIFY(calls.indexOf("TRY_FMT") < calls.lastIndexOf(QRegularExpression("S_FMT .*")));
}

void V4l2DeviceTest::streamsTheNewestFrameAndStopsCleanly()
{
    openAt(QSize(160, 120));
    QVERIFY(m_device->startStreaming());
    QVERIFY(m_driver->streaming());
    QCOMPARE(m_driver->mappedBuffers(), V4l2Device::bufferCount);
    m_driver->pushColour(Qt::red);
    // Sequence numbers start at 1, so 0 asks for the first frame. The 5000 ms is an upper limit;
    // the wait ends as soon as a frame is there.
    QVERIFY(m_device->waitForFrame(0, 5000));
    VideoFrame frame = m_device->newestFrame();
    QCOMPARE(frame.image.size(), QSize(160, 120));
    // The last pixel shows a wrong line length best: reading rows without their padding would be
    // off by 119 paddings in the last row.
    QCOMPARE(frame.image.pixel(159, 119), qRgb(255, 0, 0)); // the row padding is not picture

    for (int i = 0; i < 10; ++i) // more frames than buffers: each buffer goes back to the driver
        m_driver->pushColour(i < 9 ? Qt::green : Qt::blue);
    // Waits for a frame newer than the red one plus nine, which is the tenth and the blue one.
    // Waiting for less could return while green frames are still coming in.
    QVERIFY(m_device->waitForFrame(frame.sequence + 9, 5000));
    QCOMPARE(m_device->newestFrame().image.pixel(0, 0), qRgb(0, 0, 255));

    m_device->close();
    QVERIFY(!m_driver->streaming());
    QCOMPARE(m_driver->mappedBuffers(), 0);
    QCOMPARE(m_driver->openDescriptors(), 0);
    const QStringList calls = m_driver->calls();
    QVERIFY(calls.contains("STREAMOFF"));
    // The order counts: the buffers are given back while the node is still open, and closing it is
    // the last call.
    QCOMPARE(calls.last(2), (QStringList{"REQBUFS 0", "close"}));
    QVERIFY(!m_device->waitForFrame(0, 0));
}

void V4l2DeviceTest::skipsErrorBuffersAndBrokenMjpeg()
{
    QVERIFY(m_device->open());
    const VideoMode mjpeg{V4L2_PIX_FMT_MJPEG, "Motion-JPEG", QSize(320, 240), 1, 15};
    QCOMPARE(m_device->setMode(mjpeg).value(), QSize(320, 240));
    QCOMPARE(m_device->currentMode().pixelFormat, quint32(V4L2_PIX_FMT_MJPEG));
    // The interval of the chosen mode must reach the driver too, not just the format and the size.
    QVERIFY(m_driver->calls().contains("S_PARM 1/15"));
    QVERIFY(m_device->startStreaming());

    // These bytes begin as a JPEG does but hold no picture, so the frame passes for one until it
    // is decoded.
    m_driver->pushFrame(QByteArray("\xff\xd8 not yet a picture"));
    m_driver->pushFrame(jpeg(QSize(320, 240), Qt::red), true); // flagged as damaged
    m_driver->pushFrame(jpeg(QSize(320, 240), Qt::blue));
    QVERIFY(m_device->waitForFrame(0, 5000));
    const VideoFrame frame = m_device->newestFrame();
    QCOMPARE(frame.sequence, quint64(1)); // the two bad ones never counted
    // JPEG loses a little colour, so near() is used where the raw format allowed an exact
    // comparison.
    QVERIFY(near(centre(frame.image), Qt::blue));
}

void V4l2DeviceTest::changesSizeWhileStreaming()
{
    openAt(QSize(160, 120));
    QVERIFY(m_device->startStreaming());
    // The fake driver refuses S_FMT while buffers exist, as real ones do.
    QCOMPARE(m_device->setFrameSize(QSize(640, 480)).value(), QSize(640, 480));
    QVERIFY(m_device->isStreaming());
    QVERIFY(m_driver->streaming());
    m_driver->pushColour(Qt::yellow);
    // No frame was pushed before the change, so the first one to arrive must already have the new
    // size.
    QVERIFY(m_device->waitForFrame(0, 5000));
    QCOMPARE(m_device->newestFrame().image.size(), QSize(640, 480));
}

void V4l2DeviceTest::needsTwoBuffers()
{
    // The driver grants one buffer, however many are asked for. Starting must fail, name the
    // number it got, and leave nothing mapped.
    m_driver->maxBuffers = 1;
    openAt(QSize(160, 120));
    const VideoStatus status = m_device->startStreaming();
    QVERIFY(!status);
    QVERIFY(status.error().contains("1"));
    QVERIFY(!m_device->isStreaming());
    QCOMPARE(m_driver->mappedBuffers(), 0);
}

// Another program (or another profile of ours) streaming from the camera: the format or
// the buffers are refused, and the line says why instead of naming an ioctl.
void V4l2DeviceTest::namesACameraInUseElsewhere()
{
    const QString line = "The camera /dev/video0 is in use by another program";
    m_driver->inUseElsewhere = true;
    // Opening works even while another program streams; the refusal comes with the first attempt
    // to set a format.
    QVERIFY(m_device->open());
    QCOMPARE(m_device->setFrameSize(QSize(160, 120)).error(), line);

    m_driver->inUseElsewhere = false;
    // The device is still open from above, so this also needs a second open() to succeed.
    openAt(QSize(160, 120));
    m_driver->inUseElsewhere = true; // taken between our format and our buffers
    QCOMPARE(m_device->startStreaming().error(), line);
    QVERIFY(!m_device->isStreaming());
    // A busy camera is not a lost one: the node is still there, and the same open device can start
    // later without being opened again.
    QVERIFY(!m_device->isLost());
    QCOMPARE(m_driver->mappedBuffers(), 0);

    m_driver->inUseElsewhere = false; // once the other program lets go, it simply works
    QVERIFY(m_device->startStreaming());
}

void V4l2DeviceTest::reportsDeviceLoss()
{
    openAt(QSize(160, 120));
    QVERIFY(m_device->startStreaming());
    QVERIFY(!m_device->isLost());
    m_driver->unplug();
    QVERIFY(!m_device->waitForFrame(0, 5000)); // wakes at the loss, not at the timeout
    QVERIFY(m_device->isLost());
    QVERIFY(!m_device->setControl(V4L2_CID_BRIGHTNESS, 10));
    // The camera is gone, yet its descriptor still has to be closed, or the count below would not
    // return to zero.
    m_device->close();
    QCOMPARE(m_driver->openDescriptors(), 0);

    m_driver->replug();
    // The same device object is used again, so opening it must clear the mark of the loss.
    openAt(QSize(320, 240));
    QVERIFY(!m_device->isLost());
}

void V4l2DeviceTest::readsControlsAsTheDriverListsThem()
{
    QVERIFY(m_device->open());
    const QList<VideoControl> controls = m_device->controls();
    QStringList names;
    for (const VideoControl &control : controls)
        names << control.name;
    // The class heading and the string control have no place in a settings dialog.
    QCOMPARE(names,
        (QStringList{"Brightness", "Gain, Automatic", "Gain", "Power Line Frequency",
            "Exposure Time", "Pan, Reset"}));
    const VideoControl &brightness = controls[0];
    QCOMPARE(brightness.kind, Kind::Integer);
    QCOMPARE(brightness.maximum, 255);
    QCOMPARE(brightness.step, 5);
    QCOMPARE(brightness.value, 128);
    QVERIFY(brightness.enabled());
    QCOMPARE(controls[1].kind, Kind::Boolean);
    // Inactive and read-only are separate marks, here on the gain and the exposure time. Either
    // one is enough to make enabled() false.
    QVERIFY(controls[2].inactive && !controls[2].enabled());
    QCOMPARE(controls[3].kind, Kind::Menu);
    QCOMPARE(controls[3].menuItems.size(), 2); // the hole at index 1 is left out
    // The second entry has the value 2, not 1: with a hole in the menu, position and value part
    // ways, and it is the value that must be sent to the driver.
    QCOMPARE(controls[3].menuItems[1].value, 2);
    QCOMPARE(controls[3].menuItems[1].name, "60 Hz");
    QVERIFY(controls[4].readOnly && !controls[4].enabled());
    QCOMPARE(controls[5].kind, Kind::Button);
}

void V4l2DeviceTest::setsControlsAndReadsThemBack()
{
    QVERIFY(!m_device->setControl(V4L2_CID_BRIGHTNESS, 10)); // closed
    QVERIFY(m_device->open());
    // The step is 5, so 131 goes to 130, the nearest multiple. 900 is then held at the maximum of
    // 255.
    QCOMPARE(m_device->setControl(V4L2_CID_BRIGHTNESS, 131).value(), 130); // rounded to the step
    QCOMPARE(m_device->setControl(V4L2_CID_BRIGHTNESS, 900).value(), 255);
    QCOMPARE(m_device->controls().first().value, 255);
    // A read-only control is an error, unlike a value out of range, and the message names the call
    // that failed.
    const VideoResult<qint32> readOnly = m_device->setControl(V4L2_CID_EXPOSURE_ABSOLUTE, 10);
    QVERIFY(!readOnly);
    QVERIFY(readOnly.error().contains("VIDIOC_S_CTRL"));
    QVERIFY(m_device->setControl(V4L2_CID_PAN_RESET, 0));
}

void V4l2DeviceTest::findsTheFirstCaptureNodeInNumberOrder()
{
    QTemporaryDir dev;
    // Made out of order on purpose. Sorting by text would put video10 before video2, and vbi0 must
    // not be tried at all. Empty files will do, as the fake driver answers for them.
    for (const char *name : {"video10", "video2", "video0", "vbi0"}) {
        QFile node(dev.filePath(name));
        QVERIFY(node.open(QIODevice::WriteOnly));
    }
    // With no node able to capture, the search has to go through the whole list, which makes its
    // order visible in the recorded calls.
    m_driver->captureNode = false;
    QCOMPARE(VideoDeviceFactory::firstCaptureNode(*m_driver, dev.path()), QString());
    QStringList opened = m_driver->calls().filter("open ");
    // Drops the five characters of \"open \" and then the folder, which leaves the bare node name.
    for (QString &line : opened)
        line = QFileInfo(line.mid(5)).fileName();
    QCOMPARE(opened, (QStringList{"video0", "video2", "video10"}));

    m_driver->captureNode = true;
    QCOMPARE(VideoDeviceFactory::firstCaptureNode(*m_driver, dev.path()), dev.filePath("video0"));
    QCOMPARE(m_driver->openDescriptors(), 0);
}

void V4l2DeviceTest::realKernelRefusesAMissingNode()
{
    QTemporaryDir dev;
    // No driver is passed in, and the folder is empty, so the test gives the same result on a
    // machine with or without a camera.
    V4l2Device device(dev.filePath("video0")); // through libv4l2 to the kernel
    const VideoStatus status = device.open();
    QVERIFY(!status);
    QVERIFY(status.error().contains(dev.filePath("video0")));
    QVERIFY(!device.isOpen());
    // After a failed open the object must still answer: starting is refused and the newest picture
    // is null.
    QVERIFY(!device.startStreaming());
    QVERIFY(device.newestFrame().image.isNull());
}
