/*
 * Drives the main window against simulated cameras, chosen by the text given to VideoEnvironment,
 * and checks what connecting, resizing, losing the device and capturing do to the window's state,
 * its log and the JPEG on disk. The environment is created before WindowFixture, because the
 * window has already looked for its camera when the fixture's constructor returns. Buttons and
 * menu actions are found by object name and triggered as a user would. The log is read newest line
 * first, so the first entry is the latest event.
 */
#include "VideoCommandsTest.h"
#include "WindowFixture.h"

#include "ImageView.h"
#include "LiveView.h"
#include "Sounds.h"
#include "capture/CaptureCycle.h"
#include "capture/StoredCaptureSettings.h"
#include "video/BuiltInPictures.h"
#include "video/VideoCapture.h"

#include <QAction>
#include <QFile>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Both sides of a picture comparison go through RGB32, since images with equal colours but
// different pixel formats do not compare equal.
QImage held(const WindowFixture &f)
{
    return f.find<ImageView>("Picture2")->picture().convertToFormat(QImage::Format_RGB32);
}

QImage rgb32(const QImage &image)
{
    return image.convertToFormat(QImage::Format_RGB32);
}

const QString Jpeg = QStringLiteral("vuestrellite.jpg");

} // namespace

void VideoCommandsTest::noDeviceUsesTheDefaultSize()
{
    VideoEnvironment video("none");
    // The stored size differs from the default on purpose: 160x120 below can then not have come
    // from the settings.
    WindowFixture f(true, {{"iWidth", "320"}, {"iHeight", "240"}});
    QVERIFY(f.window->state().NoVideo);
    QCOMPARE(f.window->state().iWidth, 160);
    QCOMPARE(f.window->state().iHeight, 120);
    QCOMPARE(f.find<QWidget>("VX")->size(), QSize(160, 120));
    QCOMPARE(f.log().size(), 1); // the connection's own line is dropped during startup
}

void VideoCommandsTest::deviceConnectsWithTheStoredSize()
{
    VideoEnvironment video("test");
    WindowFixture f(true, {{"iWidth", "320"}, {"iHeight", "240"}, {"EnableFTP", "0"}});
    auto *vx = f.find<LiveView>("VX")->capture();
    QVERIFY(!f.window->state().NoVideo);
    QVERIFY(vx->isConnected());
    QVERIFY(vx->isPreviewing());
    QCOMPARE(f.window->state().iWidth, 320);
    // Asks again to show that the view still hands out the same capture object.
    QCOMPARE(f.find<LiveView>("VX")->capture(), vx);
    f.find<QPushButton>("cmdSend")->click();
    // Index 3 in a newest-first log: three lines were written after this one.
    QCOMPARE(f.log().at(3), QString("Image captured"));
    QCOMPARE(QImage(f.folder.path() + "/" + Jpeg).size(), QSize(320, 240));
}

void VideoCommandsTest::newSizeDeletesThePicture()
{
    VideoEnvironment video("test");
    WindowFixture f;
    f.find<QPushButton>("cmdSend")->click();
    QVERIFY(QFile::exists(f.folder.path() + "/" + Jpeg));
    f.find<QAction>("mnuPopUp320")->trigger();
    QCOMPARE(f.log().first(), QString("Dimensions:  W: 320 ... H: 240"));
    QVERIFY(!QFile::exists(f.folder.path() + "/" + Jpeg));
    QCOMPARE(held(f), rgb32(BuiltInPictures::imgNoImageCaptured()));
    QCOMPARE(f.find<QWidget>("VX")->size(), QSize(320, 240));
    // The still picture makes room for the wider live view: 320 pixels of view plus 16 give x 336.
    QCOMPARE(f.find<QWidget>("Picture2")->x(), 336);
    f.find<QAction>("mnuPopUp160")->trigger(); // like its sisters
    QCOMPARE(f.log().first(), QString("Dimensions:  W: 160 ... H: 120"));
    QCOMPARE(f.window->frameGeometry().width(), 553);
}

void VideoCommandsTest::refusedSizeKeepsThePicture()
{
    // The device offers a single size, so the request for 240x180 below is refused.
    VideoEnvironment video("test:sizes=160x120");
    WindowFixture f;
    f.find<QPushButton>("cmdSend")->click();
    const QImage captured = held(f);
    // Puts a different picture in place, otherwise a reload of the JPEG could not be told from the
    // captured picture simply having stayed there.
    f.find<ImageView>("Picture2")
        ->LoadFromFile(":/pictures/imgNoVideoSource.bmp"); // something else
    f.find<QAction>("mnuPopUp240")->trigger();
    QCOMPARE(f.window->state().iWidth, 160);
    QCOMPARE(f.log().first(), QString("Dimensions:  W: 160 ... H: 120"));
    QVERIFY(QFile::exists(f.folder.path() + "/" + Jpeg));
    QCOMPARE(held(f).size(), captured.size()); // the JPEG was loaded again
    QVERIFY(held(f) != rgb32(BuiltInPictures::imgNoVideoSource()));
}

// A size the device fails to take (here: it was unplugged) leaves everything as it was, says
// why, and the device comes back at the size still in force.
void VideoCommandsTest::failedSizeChangesNothing()
{
    VideoEnvironment video("test:lost=0.3-600");
    WindowFixture f;
    f.find<QPushButton>("cmdSend")->click();
    const QByteArray jpeg = TestFiles::readAll(f.folder.filePath(Jpeg));
    auto *vx = f.find<LiveView>("VX")->capture();
    // The resize must come after the loss has been noticed, because the expected log has the loss
    // as the older of its two lines.
    QVERIFY(QTest::qWaitFor([vx] { return vx->isLost(); }, 5000));
    f.find<QAction>("mnuPopUp320")->trigger();
    QCOMPARE(
        f.log().mid(0, 2), QStringList({"Dimensions:  W: 160 ... H: 120", "Video source lost"}));
    QCOMPARE(QSize(f.window->state().iWidth, f.window->state().iHeight), QSize(160, 120));
    QCOMPARE(TestFiles::readAll(f.folder.filePath(Jpeg)), jpeg);
    QCOMPARE(f.find<QWidget>("VX")->size(), QSize(160, 120));
    // Filled in by reference; starting from zero, a call that wrote nothing would fail the
    // comparison.
    qint32 width = 0;
    qint32 height = 0;
    vx->GetFrameSize(width, height);
    QCOMPARE(QSize(width, height), QSize(160, 120));
}

void VideoCommandsTest::commandsWithoutADevice_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QStringList>("lines"); // newest first
    const QString dims = "Dimensions:  W: 160 ... H: 120";
    // The one row without a dimensions line. The length of the list also tells the test whether
    // the picture should have changed.
    QTest::newRow("source") << "mnuSource"
                            << QStringList{"No video source. Source dialog not available."};
    QTest::newRow("format") << "mnuFormat"
                            << QStringList{dims, "No video source. Format dialog not available."};
    QTest::newRow("240x180") << "mnuPopUp240" << QStringList{dims, "No video source"};
    QTest::newRow("320x240") << "mnuPopUp320" << QStringList{dims, "No video source"};
}

void VideoCommandsTest::commandsWithoutADevice()
{
    QFETCH(QString, action);
    QFETCH(QStringList, lines);
    VideoEnvironment video("none");
    WindowFixture f;
    QSignalSpy beeped(f.window->findChild<Sounds *>("sounds"), &Sounds::beeped);
    // Starts from another picture, so that the no-video picture found at the end must have been
    // put there by the command.
    f.find<ImageView>("Picture2")->LoadFromFile(":/pictures/imgNoImageCaptured.bmp");
    f.find<QAction>(action.toLatin1().constData())->trigger();
    QCOMPARE(beeped.count(), 1);
    QCOMPARE(f.log().mid(0, lines.size()), lines);
    // One more than the expected lines, for the line already logged at startup: the format row has
    // 2, so the log holds 3.
    QCOMPARE(f.log().size(), lines.size() + 1);
    if (lines.size() > 1)
        QCOMPARE(held(f), rgb32(BuiltInPictures::imgNoVideoSource()));
}

void VideoCommandsTest::lossAndReturnAreLogged()
{
    VideoEnvironment video("test");
    WindowFixture f;
    auto *vx = f.find<LiveView>("VX")->capture();
    // The signals are raised by hand, so this covers the window's reaction alone, without a device
    // that really goes away.
    emit vx->sourceLost(VideoCapture::lostMessage());
    QCOMPARE(f.log().first(), QString("Video source lost"));
    emit vx->sourceReconnected(VideoCapture::reconnectedMessage());
    QCOMPARE(f.log().first(), QString("Video source reconnected"));
}

// A camera unplugged for a few seconds and plugged in again while captures go on. Each
// capture's JPEG is read at once: during the gap it is the no-video picture, never the last
// frame; loss and return are each logged once; afterwards the device runs at the stored size,
// not at its own first size.
void VideoCommandsTest::cameraGapAndReturn()
{
    VideoEnvironment video("test:lost=1.5-4:sizes=320x240,240x180");
    WindowFixture f(
        true, {{"EnableFTP", "0"}, {"EnableCaption", "0"}, {"iWidth", "240"}, {"iHeight", "180"}});
    QTemporaryDir here;
    // The reference picture goes through the same capture cycle and stored settings as the
    // window's own captures, so its JPEG decodes to the same pixels and an exact comparison works.
    const QImage noVideo = QImage(
        CaptureCycle(here.path())
            .run(StoredCaptureSettings::read(), BuiltInPictures::imgNoVideoSource(), true, {})
            .imagePath,
        "JPEG");
    auto *vx = f.find<LiveView>("VX")->capture();
    QStringList shown; // per capture: its line, and whether its JPEG is the no-video picture
    // Captures about four times a second until a real picture follows the reconnection. The limit
    // of 60 rounds ends the loop if the camera stays away; the check on the last entry then fails.
    for (int i = 0; i < 60 && !shown.contains("Image captured|video|after"); ++i) {
        QTest::qWait(250);
        f.find<QPushButton>("cmdSend")->click();
        QVERIFY(f.waitForCycleEnd());
        // Loss and return lines can be newer than the capture's own line, so they are filtered out
        // before taking the newest.
        const QString line
            = f.log().filter(QRegularExpression("^(Image captured|No video)")).first();
        const bool isNoVideo = QImage(f.folder.filePath(Jpeg), "JPEG") == noVideo;
        const bool back = f.log().contains("Video source reconnected");
        shown << line + (isNoVideo ? "|noVideo" : "|video") + (back ? "|after" : "|before");
    }
    const QString all = shown.join(", ");
    QCOMPARE(f.log().count("Video source lost"), 1);
    QCOMPARE(f.log().count("Video source reconnected"), 1);
    QVERIFY2(shown.first() == "Image captured|video|before", qPrintable(all));
    QVERIFY2(shown.contains("No video. Default image applied|noVideo|before"), qPrintable(all));
    QVERIFY2(shown.last() == "Image captured|video|after", qPrintable(all));
    // Catches a line and a picture that disagree, such as "Image captured|noVideo", which would
    // mean the log claims a frame the file does not hold.
    for (const QString &capture : shown)
        QVERIFY2(capture.startsWith("Image captured|video")
                || capture.startsWith("No video. Default image applied|noVideo"),
            qPrintable(all));
    QCOMPARE(vx->currentMode().size, QSize(240, 180));
    // The preview delivers its next frame in its own time, so its size is polled for instead of
    // read once.
    QTRY_COMPARE_WITH_TIMEOUT(
        vx->previewFrame().size(), QSize(240, 180), 3000); // the live view again
}
