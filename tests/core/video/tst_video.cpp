#include "TestMain.h"

#include "FakeV4l2Driver.h"
#include "video/FrameDecoder.h"
#include "video/TestPatternDevice.h"
#include "video/TestPatternOptions.h"
#include "video/V4l2Device.h"
#include "video/VideoCapture.h"
#include "video/VideoDeviceFactory.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <memory>

using Kind = VideoControl::Kind;

namespace {

const QDateTime testEpoch = QDateTime(QDate(2024, 5, 17), QTime(12, 0, 0));

QRgb centre(const QImage &image)
{
    return image.pixel(image.width() / 2, image.height() / 4);
}

QByteArray jpeg(QSize size, QColor colour)
{
    QImage image(size, QImage::Format_RGB888);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 90);
    return bytes;
}

bool near(QRgb a, QColor b)
{
    return qAbs(qRed(a) - b.red()) < 12 && qAbs(qGreen(a) - b.green()) < 12
        && qAbs(qBlue(a) - b.blue()) < 12;
}

} // namespace

// ---------------------------------------------------------------------------------------------

class TestPatternTest : public QObject
{
    Q_OBJECT
private slots:
    void appliesSizesLikeADriver_data();
    void appliesSizesLikeADriver();
    void picturesMoveWithTheClock();
    void controlsChangeThePicture_data();
    void controlsChangeThePicture();
    void controlsClampAndRestore();
    void offersAShortModeList();
    void readsAndRefusesOptions_data();
    void readsAndRefusesOptions();
    void scenesFollowTheClock();

private:
    QDateTime m_now = testEpoch;
    TestPatternDevice::Clock clock()
    {
        return [this] { return m_now; };
    }
};

void TestPatternTest::appliesSizesLikeADriver_data()
{
    QTest::addColumn<QString>("options");
    QTest::addColumn<QSize>("wanted");
    QTest::addColumn<QSize>("applied");
    QTest::newRow("any even size") << "" << QSize(322, 242) << QSize(322, 242);
    QTest::newRow("odd rounds down to even") << "" << QSize(161, 121) << QSize(160, 120);
    QTest::newRow("too small clamps") << "" << QSize(3, 0) << QSize(32, 24);
    QTest::newRow("too large clamps") << "" << QSize(5000, 4000) << QSize(3840, 2160);
    QTest::newRow("negative clamps") << "" << QSize(-320, -240) << QSize(32, 24);
    QTest::newRow("listed size") << "sizes=160x120,320x240" << QSize(320, 240) << QSize(320, 240);
    QTest::newRow("unlisted keeps the old size")
        << "sizes=160x120,320x240" << QSize(640, 480) << QSize(160, 120);
}

void TestPatternTest::appliesSizesLikeADriver()
{
    QFETCH(QString, options);
    QFETCH(QSize, wanted);
    QFETCH(QSize, applied);
    TestPatternDevice device(options, clock());
    QVERIFY(device.open());
    QVERIFY(device.setFrameSize(QSize(160, 120)));
    const VideoResult<QSize> result = device.setFrameSize(wanted);
    QVERIFY(result);
    QCOMPARE(result.value(), applied);
    QVERIFY(device.startStreaming());
    const QImage frame = device.newestFrame().image;
    QCOMPARE(frame.size(), applied);
    QCOMPARE(frame.format(), QImage::Format_RGB32);
}

void TestPatternTest::picturesMoveWithTheClock()
{
    TestPatternDevice device({}, clock());
    QVERIFY(!device.startStreaming()); // not open yet
    QVERIFY(device.open());
    QVERIFY(device.startStreaming());
    const VideoFrame first = device.newestFrame();
    QCOMPARE(device.newestFrame().sequence, first.sequence); // no time, no new frame
    QVERIFY(!device.waitForFrame(first.sequence, 0));

    m_now = m_now.addMSecs(34); // one frame at 30 per second
    QVERIFY(device.waitForFrame(first.sequence, 0));
    const VideoFrame second = device.newestFrame();
    QCOMPARE(second.sequence, first.sequence + 1);
    const QImage bars1 = first.image.copy(0, 0, first.image.width(), first.image.height() / 2);
    const QImage bars2 = second.image.copy(0, 0, second.image.width(), second.image.height() / 2);
    QVERIFY2(bars1 != bars2, "the bars must move");
    const int band = first.image.height() / 8;
    const auto caption = [band](const QImage &image) {
        return image.copy(0, image.height() - band, image.width(), band);
    };
    QVERIFY2(caption(first.image) != caption(second.image), "the frame number must change");

    device.stopStreaming();
    QVERIFY(device.newestFrame().image.isNull());
}

void TestPatternTest::controlsChangeThePicture_data()
{
    QTest::addColumn<quint32>("id");
    QTest::addColumn<qint32>("value");
    QTest::newRow("brightness") << quint32(V4L2_CID_BRIGHTNESS) << 200;
    QTest::newRow("contrast") << quint32(V4L2_CID_CONTRAST) << 40;
    QTest::newRow("saturation") << quint32(V4L2_CID_SATURATION) << 0;
    QTest::newRow("hue") << quint32(V4L2_CID_HUE) << 90;
    QTest::newRow("horizontal flip") << quint32(V4L2_CID_HFLIP) << 1;
    QTest::newRow("grey pattern") << quint32(V4L2_CID_TEST_PATTERN) << 1;
}

void TestPatternTest::controlsChangeThePicture()
{
    QFETCH(quint32, id);
    QFETCH(qint32, value);
    TestPatternDevice device({}, clock());
    QVERIFY(device.open() && device.startStreaming());
    const QImage before = device.newestFrame().image;
    const VideoResult<qint32> readBack = device.setControl(id, value);
    QVERIFY(readBack);
    QCOMPARE(readBack.value(), value);
    const QImage after = device.newestFrame().image; // same moment: only the control differs
    QVERIFY(before != after);
}

void TestPatternTest::controlsClampAndRestore()
{
    TestPatternDevice device({}, clock());
    QVERIFY(device.open());
    QHash<QString, Kind> kinds;
    for (const VideoControl &control : device.controls())
        kinds.insert(control.name, control.kind);
    QCOMPARE(kinds.value("Brightness"), Kind::Integer);
    QCOMPARE(kinds.value("Horizontal Flip"), Kind::Boolean);
    QCOMPARE(kinds.value("Test Pattern"), Kind::Menu);
    QCOMPARE(kinds.value("Restore Defaults"), Kind::Button);

    QCOMPARE(device.setControl(V4L2_CID_BRIGHTNESS, 999).value(), 255);
    QCOMPARE(device.setControl(V4L2_CID_HUE, -999).value(), -180);
    QVERIFY(!device.setControl(0x12345, 1));
    const VideoControl button = device.controls().last();
    QVERIFY(device.setControl(button.id, 0));
    QCOMPARE(device.controls().first().value, 128);
}

void TestPatternTest::offersAShortModeList()
{
    TestPatternDevice any({}, clock());
    QVERIFY(!any.modes().isEmpty());
    for (const VideoMode &mode : any.modes())
        QCOMPARE(mode.pixelFormat, quint32(V4L2_PIX_FMT_RGB24));

    TestPatternDevice listed(QStringLiteral("sizes=160x120,320x240"), clock());
    QVERIFY(listed.open());
    QList<QSize> sizes;
    for (const VideoMode &mode : listed.modes()) {
        if (!sizes.contains(mode.size))
            sizes.append(mode.size);
    }
    QCOMPARE(sizes, (QList<QSize>{{160, 120}, {320, 240}}));
    VideoMode slow = listed.modes().last();
    QCOMPARE(listed.setMode(slow).value(), QSize(320, 240));
    QCOMPARE(listed.currentMode().framesPerSecond(), 15.0);
}

void TestPatternTest::readsAndRefusesOptions_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("read"); // what was understood, or the start of the refusal

    QTest::newRow("nothing") << ""
                             << "sizes= lost=0-0 object=0-0 light=0-0";
    QTest::newRow("colon-separated, as before")
        << "lost=1.5-4:sizes=240x180,320x240"
        << "sizes=240x180,320x240 lost=1500-4000 object=0-0 light=0-0";
    QTest::newRow("comma-separated scene")
        << "still,light=1-4,object=6-8"
        << "still sizes= lost=0-0 object=6000-8000 light=1000-4000";
    QTest::newRow("sizes then more") << "sizes=160x120,320x240,still"
                                     << "still sizes=160x120,320x240 lost=0-0 object=0-0 light=0-0";
    QTest::newRow("unknown") << "still,sparkle"
                             << "Test pattern: unknown option \"sparkle\"";
    QTest::newRow("backwards span") << "object=8-6"
                                    << "Test pattern: bad value in \"object=8-6\"";
    QTest::newRow("no span") << "light"
                             << "Test pattern: bad value in \"light\"";
    QTest::newRow("stray size") << "still,320x240"
                                << "Test pattern: unknown option \"320x240\"";
}

void TestPatternTest::readsAndRefusesOptions()
{
    QFETCH(QString, text);
    QFETCH(QString, read);
    const TestPatternOptions options = TestPatternOptions::parse(text);
    if (!options.ok()) {
        QVERIFY2(options.error.startsWith(read), qPrintable(options.error));
        QVERIFY(options.error.contains("known options"));
        TestPatternDevice device(text, clock());
        const VideoStatus opened = device.open();
        QVERIFY(!opened);
        QCOMPARE(opened.error(), options.error);
        return;
    }
    QStringList sizes;
    for (const QSize &size : options.sizes)
        sizes << QString("%1x%2").arg(size.width()).arg(size.height());
    const auto span = [](const TestPatternOptions::Span &s) {
        return QString("%1-%2").arg(s.fromMs).arg(s.toMs);
    };
    const QString understood = QString(options.still ? "still " : "")
        + QString("sizes=%1 lost=%2 object=%3 light=%4")
              .arg(sizes.join(','), span(options.lost), span(options.object), span(options.light));
    QCOMPARE(understood, read);
}

// Still bars differ from frame to frame by their noise alone; the object is there only in
// its span, the light lifts the picture only in its own.
void TestPatternTest::scenesFollowTheClock()
{
    TestPatternDevice device("still,object=2-4,light=6-9", clock());
    QVERIFY(device.open());
    QVERIFY(device.startStreaming());
    const auto at = [&](qint64 ms) {
        m_now = testEpoch.addMSecs(ms);
        return device.newestFrame().image;
    };
    const auto meanGrey = [](const QImage &image) {
        qint64 sum = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x)
                sum += qGray(image.pixel(x, y));
        }
        return double(sum) / (image.width() * image.height());
    };
    const QImage first = at(0);
    const QImage second = at(500);
    QVERIFY(first != second);
    int largest = 0;
    for (int y = 0; y < first.height(); y += 3) {
        for (int x = 0; x < first.width(); x += 3)
            largest = std::max(largest, qAbs(qGray(first.pixel(x, y)) - qGray(second.pixel(x, y))));
    }
    QVERIFY2(largest <= 6, qPrintable(QString::number(largest)));

    const QPoint middle(160, 120);
    const auto isObject = [&](const QImage &image) {
        const QRgb pixel = image.pixel(middle);
        return qAbs(qRed(pixel) - 128) <= 4 && qAbs(qGreen(pixel) - 128) <= 4
            && qAbs(qBlue(pixel) - 128) <= 4;
    };
    QVERIFY(!isObject(at(1900)));
    QVERIFY(isObject(at(3000))); // halfway across, in the middle
    QVERIFY(!isObject(at(4100)));

    const double plain = meanGrey(at(5000));
    QVERIFY2(qAbs(meanGrey(at(7500)) / plain - 1.4) < 0.08,
        qPrintable(QString::number(meanGrey(at(7500)) / plain)));
    QVERIFY(qAbs(meanGrey(at(9500)) - plain) < 2);
}

// ---------------------------------------------------------------------------------------------

class FrameDecoderTest : public QObject
{
    Q_OBJECT
private slots:
    void decodesRawFormatsWithTheirStride();
    void refusesShortAndBrokenFrames_data();
    void refusesShortAndBrokenFrames();
    void decodesMjpeg();
};

void FrameDecoderTest::decodesRawFormatsWithTheirStride()
{
    // 2 × 2 pixels, rows padded to 8 bytes; the padding must not leak into the picture.
    const uchar rgb[] = {255, 0, 0, 0, 255, 0, 99, 99, //
        0, 0, 255, 10, 20, 30, 99, 99};
    const FrameLayout rgbLayout{V4L2_PIX_FMT_RGB24, QSize(2, 2), 8, 16};
    const QImage image = *FrameDecoder::decode(rgb, sizeof rgb, rgbLayout);
    QCOMPARE(image.pixel(0, 0), qRgb(255, 0, 0));
    QCOMPARE(image.pixel(1, 0), qRgb(0, 255, 0));
    QCOMPARE(image.pixel(0, 1), qRgb(0, 0, 255));
    QCOMPARE(image.pixel(1, 1), qRgb(10, 20, 30));

    FrameLayout bgrLayout = rgbLayout;
    bgrLayout.pixelFormat = V4L2_PIX_FMT_BGR24;
    const QImage bgr = *FrameDecoder::decode(rgb, sizeof rgb, bgrLayout);
    QCOMPARE(bgr.pixel(0, 0), qRgb(0, 0, 255));
    QCOMPARE(bgr.pixel(1, 1), qRgb(30, 20, 10));

    // YUYV: white then black in the first row, mid grey twice in the second.
    const uchar yuyv[] = {235, 128, 16, 128, 126, 128, 126, 128};
    const QImage yuv
        = *FrameDecoder::decode(yuyv, sizeof yuyv, {V4L2_PIX_FMT_YUYV, QSize(2, 2), 4, 8});
    QCOMPARE(yuv.pixel(0, 0), qRgb(255, 255, 255));
    QCOMPARE(yuv.pixel(1, 0), qRgb(0, 0, 0));
    QCOMPARE(yuv.pixel(0, 1), qRgb(128, 128, 128));
    // 32 bits, as the live view and the JPEG encoder take them without a conversion
    for (const QImage &decoded : {image, bgr, yuv})
        QCOMPARE(decoded.format(), QImage::Format_RGB32);
}

void FrameDecoderTest::refusesShortAndBrokenFrames_data()
{
    QTest::addColumn<quint32>("format");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("short RGB") << quint32(V4L2_PIX_FMT_RGB24) << QByteArray(4 * 4 * 3 - 1, 'x');
    QTest::newRow("short YUYV") << quint32(V4L2_PIX_FMT_YUYV) << QByteArray(4 * 4 * 2 - 2, 'x');
    QTest::newRow("broken MJPEG") << quint32(V4L2_PIX_FMT_MJPEG) << QByteArray("\xff\xd8\xff junk");
    QTest::newRow("cut-off MJPEG")
        << quint32(V4L2_PIX_FMT_MJPEG) << jpeg(QSize(4, 4), Qt::red).left(20);
    QTest::newRow("unknown format") << quint32(V4L2_PIX_FMT_GREY) << QByteArray(64, 'x');
}

void FrameDecoderTest::refusesShortAndBrokenFrames()
{
    QFETCH(quint32, format);
    QFETCH(QByteArray, bytes);
    const int bytesPerPixel = format == V4L2_PIX_FMT_YUYV ? 2 : 3;
    const FrameLayout layout{format, QSize(4, 4), 4 * bytesPerPixel, 0};
    QVERIFY(!FrameDecoder::decode(
        reinterpret_cast<const uchar *>(bytes.constData()), std::size_t(bytes.size()), layout));
}

void FrameDecoderTest::decodesMjpeg()
{
    const QByteArray bytes = jpeg(QSize(64, 48), QColor(0, 200, 0));
    const std::optional<QImage> image
        = FrameDecoder::decode(reinterpret_cast<const uchar *>(bytes.constData()),
            std::size_t(bytes.size()), {V4L2_PIX_FMT_MJPEG, QSize(64, 48), 0, 0});
    QVERIFY(image);
    QCOMPARE(image->size(), QSize(64, 48));
    QCOMPARE(image->format(), QImage::Format_RGB32);
    QVERIFY(near(image->pixel(10, 10), QColor(0, 200, 0)));
}

// ---------------------------------------------------------------------------------------------

class V4l2DeviceTest : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void opensOnlyCaptureNodes();
    void retriesInterruptedCalls();
    void enumeratesFormatsSizesAndRates();
    void keepsTheSizeTheDriverWritesBack_data();
    void keepsTheSizeTheDriverWritesBack();
    void streamsTheNewestFrameAndStopsCleanly();
    void skipsErrorBuffersAndBrokenMjpeg();
    void changesSizeWhileStreaming();
    void needsTwoBuffers();
    void reportsDeviceLoss();
    void readsControlsAsTheDriverListsThem();
    void setsControlsAndReadsThemBack();
    void findsTheFirstCaptureNodeInNumberOrder();
    void realKernelRefusesAMissingNode();

private:
    std::shared_ptr<FakeV4l2Driver> m_driver;
    std::unique_ptr<V4l2Device> m_device;
    void openAt(QSize size);
};

void V4l2DeviceTest::init()
{
    m_device.reset();
    m_driver = std::make_shared<FakeV4l2Driver>();
    m_device = std::make_unique<V4l2Device>(QStringLiteral("/dev/video0"), m_driver);
}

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
    QCOMPARE(m_driver->openDescriptors(), 0);

    m_driver->captureNode = false; // the device can capture, this node cannot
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
    m_driver->interruptNextIoctls = 3;
    openAt(QSize(320, 240));
    QCOMPARE(m_device->frameSize(), QSize(320, 240));
}

void V4l2DeviceTest::enumeratesFormatsSizesAndRates()
{
    QVERIFY(m_device->modes().isEmpty()); // closed
    QVERIFY(m_device->open());
    const QList<VideoMode> modes = m_device->modes();
    QCOMPARE(modes.size(), (3 + 2) * 2);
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
    QTest::newRow("refused: old size stays") << true << QSize(300, 200) << QSize(160, 120);
}

void V4l2DeviceTest::keepsTheSizeTheDriverWritesBack()
{
    QFETCH(bool, refuse);
    QFETCH(QSize, wanted);
    QFETCH(QSize, applied);
    openAt(QSize(160, 120));
    m_driver->refuseUnlistedSizes = refuse;
    const VideoResult<QSize> result = m_device->setFrameSize(wanted);
    QVERIFY2(result, qPrintable(result.error()));
    QCOMPARE(result.value(), applied);
    QCOMPARE(m_device->frameSize(), applied);
    const FrameLayout layout = m_device->layout();
    QCOMPARE(layout.pixelFormat, quint32(V4L2_PIX_FMT_RGB24));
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
    QVERIFY(m_device->waitForFrame(0, 5000));
    VideoFrame frame = m_device->newestFrame();
    QCOMPARE(frame.image.size(), QSize(160, 120));
    QCOMPARE(frame.image.pixel(159, 119), qRgb(255, 0, 0)); // the row padding is not picture

    for (int i = 0; i < 10; ++i) // more frames than buffers: each buffer goes back to the driver
        m_driver->pushColour(i < 9 ? Qt::green : Qt::blue);
    QVERIFY(m_device->waitForFrame(frame.sequence + 9, 5000));
    QCOMPARE(m_device->newestFrame().image.pixel(0, 0), qRgb(0, 0, 255));

    m_device->close();
    QVERIFY(!m_driver->streaming());
    QCOMPARE(m_driver->mappedBuffers(), 0);
    QCOMPARE(m_driver->openDescriptors(), 0);
    const QStringList calls = m_driver->calls();
    QVERIFY(calls.contains("STREAMOFF"));
    QCOMPARE(calls.last(2), (QStringList{"REQBUFS 0", "close"}));
    QVERIFY(!m_device->waitForFrame(0, 0));
}

void V4l2DeviceTest::skipsErrorBuffersAndBrokenMjpeg()
{
    QVERIFY(m_device->open());
    const VideoMode mjpeg{V4L2_PIX_FMT_MJPEG, "Motion-JPEG", QSize(320, 240), 1, 15};
    QCOMPARE(m_device->setMode(mjpeg).value(), QSize(320, 240));
    QCOMPARE(m_device->currentMode().pixelFormat, quint32(V4L2_PIX_FMT_MJPEG));
    QVERIFY(m_driver->calls().contains("S_PARM 1/15"));
    QVERIFY(m_device->startStreaming());

    m_driver->pushFrame(QByteArray("\xff\xd8 not yet a picture"));
    m_driver->pushFrame(jpeg(QSize(320, 240), Qt::red), true); // flagged as damaged
    m_driver->pushFrame(jpeg(QSize(320, 240), Qt::blue));
    QVERIFY(m_device->waitForFrame(0, 5000));
    const VideoFrame frame = m_device->newestFrame();
    QCOMPARE(frame.sequence, quint64(1)); // the two bad ones never counted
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
    QVERIFY(m_device->waitForFrame(0, 5000));
    QCOMPARE(m_device->newestFrame().image.size(), QSize(640, 480));
}

void V4l2DeviceTest::needsTwoBuffers()
{
    m_driver->maxBuffers = 1;
    openAt(QSize(160, 120));
    const VideoStatus status = m_device->startStreaming();
    QVERIFY(!status);
    QVERIFY(status.error().contains("1"));
    QVERIFY(!m_device->isStreaming());
    QCOMPARE(m_driver->mappedBuffers(), 0);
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
    m_device->close();
    QCOMPARE(m_driver->openDescriptors(), 0);

    m_driver->replug();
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
    QVERIFY(controls[2].inactive && !controls[2].enabled());
    QCOMPARE(controls[3].kind, Kind::Menu);
    QCOMPARE(controls[3].menuItems.size(), 2); // the hole at index 1 is left out
    QCOMPARE(controls[3].menuItems[1].value, 2);
    QCOMPARE(controls[3].menuItems[1].name, "60 Hz");
    QVERIFY(controls[4].readOnly && !controls[4].enabled());
    QCOMPARE(controls[5].kind, Kind::Button);
}

void V4l2DeviceTest::setsControlsAndReadsThemBack()
{
    QVERIFY(!m_device->setControl(V4L2_CID_BRIGHTNESS, 10)); // closed
    QVERIFY(m_device->open());
    QCOMPARE(m_device->setControl(V4L2_CID_BRIGHTNESS, 131).value(), 130); // rounded to the step
    QCOMPARE(m_device->setControl(V4L2_CID_BRIGHTNESS, 900).value(), 255);
    QCOMPARE(m_device->controls().first().value, 255);
    const VideoResult<qint32> readOnly = m_device->setControl(V4L2_CID_EXPOSURE_ABSOLUTE, 10);
    QVERIFY(!readOnly);
    QVERIFY(readOnly.error().contains("VIDIOC_S_CTRL"));
    QVERIFY(m_device->setControl(V4L2_CID_PAN_RESET, 0));
}

void V4l2DeviceTest::findsTheFirstCaptureNodeInNumberOrder()
{
    QTemporaryDir dev;
    for (const char *name : {"video10", "video2", "video0", "vbi0"}) {
        QFile node(dev.filePath(name));
        QVERIFY(node.open(QIODevice::WriteOnly));
    }
    m_driver->captureNode = false;
    QCOMPARE(VideoDeviceFactory::firstCaptureNode(*m_driver, dev.path()), QString());
    QStringList opened = m_driver->calls().filter("open ");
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
    V4l2Device device(dev.filePath("video0")); // through libv4l2 to the kernel
    const VideoStatus status = device.open();
    QVERIFY(!status);
    QVERIFY(status.error().contains(dev.filePath("video0")));
    QVERIFY(!device.isOpen());
    QVERIFY(!device.startStreaming());
    QVERIFY(device.newestFrame().image.isNull());
}

// ---------------------------------------------------------------------------------------------

class VideoCaptureTest : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void withoutADeviceEverythingRefuses();
    void connectsSizesAndGrabs();
    void refusedSizeComesBackUnchanged();
    void previewSignalsEachNewFrameOnce();
    void grabbedFrameIsAtMostOneFramePeriodOld();
    void grabbedFrameIsTheCallersAlone();
    void copiesTheFrameToTheClipboard();
    void offersTheDialogsTheirData();
    void stalledSourceIsLostAndComesBack();
    void unpluggedCameraIsLostAndReconnects();
    void shutsDownWhileStreaming();
    void choosesTheDeviceFromTheChoiceText_data();
    void choosesTheDeviceFromTheChoiceText();

private:
    qint64 m_ms = 0; // the component's clock
    qint64 m_patternMs = 0; // the test pattern's clock, usually the same
    bool m_patternFollows = true;
    std::unique_ptr<VideoCapture> patternCapture(const QString &options = {});
    std::unique_ptr<VideoCapture> cameraCapture(std::shared_ptr<FakeV4l2Driver> driver);
    void advance(qint64 ms);
    static void connect(VideoCapture &capture, qint32 width, qint32 height);
};

void VideoCaptureTest::init()
{
    m_ms = m_patternMs = 1000;
    m_patternFollows = true;
}

void VideoCaptureTest::advance(qint64 ms)
{
    m_ms += ms;
    if (m_patternFollows)
        m_patternMs += ms;
}

std::unique_ptr<VideoCapture> VideoCaptureTest::patternCapture(const QString &options)
{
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
    auto factory = [driver] { return std::make_unique<V4l2Device>("/dev/video0", driver); };
    return std::make_unique<VideoCapture>(
        factory, [this] { return m_ms; }, false);
}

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
    width = height = 0;
    QVERIFY(capture->GetFrameSize(width, height));
    QCOMPARE(QSize(width, height), QSize(32, 24));

    QVERIFY(capture->Connected(false));
    QVERIFY(!capture->GrabFrame());
    QVERIFY(!capture->isPreviewing());
}

void VideoCaptureTest::refusedSizeComesBackUnchanged()
{
    auto capture = patternCapture(QStringLiteral("sizes=160x120,320x240"));
    connect(*capture, 320, 240);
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
    advance(capture->framePeriodMs() + 1);
    capture->tick();
    QCOMPARE(frames.size(), 2);
    QVERIFY(frames[1][0].value<QImage>() != frames[0][0].value<QImage>());

    QVERIFY(capture->Preview(false));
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
    QTRY_VERIFY([&] { // the preview shows the first frame
        capture->tick();
        return frames.size() == 1;
    }());
    QCOMPARE(near(centre(capture->GrabFrame().value()), Qt::red), true);

    // The red frame is now older than a frame period; the grab must wait for the next one.
    advance(capture->framePeriodMs() + 1);
    driver->pushColour(Qt::blue);
    QVERIFY(near(centre(capture->GrabFrame().value()), Qt::blue));
}

void VideoCaptureTest::copiesTheFrameToTheClipboard()
{
    auto capture = patternCapture();
    QVERIFY(!capture->CopyFrameToClipboard());
    connect(*capture, 240, 180);
    QGuiApplication::clipboard()->clear();
    QVERIFY(capture->CopyFrameToClipboard());
    const QImage copied = QGuiApplication::clipboard()->image();
    QCOMPARE(copied.size(), QSize(240, 180));
    QCOMPARE(copied.convertToFormat(QImage::Format_RGB32), capture->GrabFrame().value());
}

void VideoCaptureTest::offersTheDialogsTheirData()
{
    auto capture = patternCapture();
    connect(*capture, 160, 120);
    QCOMPARE(capture->controls().size(), 7);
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
    QCOMPARE(capture->framePeriodMs(), 1000 / 15);
    QCOMPARE(capture->GrabFrame().value().size(), chosen.size);
}

void VideoCaptureTest::stalledSourceIsLostAndComesBack()
{
    auto capture = patternCapture();
    connect(*capture, 320, 240);
    QSignalSpy lost(capture.get(), &VideoCapture::sourceLost);
    QSignalSpy back(capture.get(), &VideoCapture::sourceReconnected);
    capture->tick();
    m_patternFollows = false; // the picture freezes while time goes on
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
    QVERIFY(!capture->SetFrameSize(width, height));
    m_patternFollows = true;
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
    QCOMPARE(driver->openDescriptors(), 0);

    advance(VideoCapture::retryIntervalMs);
    capture->tick(); // still unplugged: tries, fails quietly
    QCOMPARE(driver->calls().filter("open ").size(), 2);
    QCOMPARE(back.size(), 0);

    driver->replug();
    advance(VideoCapture::retryIntervalMs);
    capture->tick();
    QCOMPARE(back.size(), 1);
    QCOMPARE(driver->calls().filter("S_FMT").last(), "S_FMT 320x240");
    QVERIFY(driver->streaming());
    driver->pushColour(Qt::blue);
    QVERIFY(near(centre(capture->GrabFrame().value()), Qt::blue));
}

void VideoCaptureTest::shutsDownWhileStreaming()
{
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
    QTest::newRow("test with options") << "test:sizes=160x120"
                                       << "Test pattern";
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
    QCOMPARE(device ? device->name() : QString(), name);
    if (choice.startsWith("test:")) {
        QVERIFY(device->open());
        QCOMPARE(device->setFrameSize(QSize(320, 240)).value(), QSize(160, 120));
    }
}

VD_TEST_MAIN(QGuiApplication, TestPatternTest, FrameDecoderTest, V4l2DeviceTest, VideoCaptureTest)
#include "tst_video.moc"
