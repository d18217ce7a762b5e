/*
 * Runs whole capture cycles in temporary folders and checks what they leave behind: the composed
 * picture, the JPEG, the page, the archived copy, the status lines and the errors. A cycle
 * composes the picture, saves it, archives it if asked and then writes the page, and its Outcome
 * tells how far it came. Settings start from the default texts and are changed where a test needs
 * it, and a fixed moment is passed in, so stamps and archive names are known beforehand. The
 * upload is checked only as a request; nothing is sent.
 */
#include "CaptureCycleTest.h"

#include "GoldenPicture.h"
#include "StoredFixtures.h"

#include "archive/ArchivePattern.h"
#include "capture/CaptionCompositor.h"
#include "capture/CaptureCycle.h"
#include "capture/StoredCaptureSettings.h"
#include "settings/DesignedControls.h"
#include "video/BuiltInPictures.h"
#include "video/CameraSession.h"
#include "video/TestPatternDevice.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>

using Values = CaptureOptions;

namespace {

// Answers every key with its own default text, so the values pass through the same conversion as
// stored ones but do not depend on what a settings file holds.
Values defaults()
{
    return StoredCaptureSettings::fromTexts(
        [](const SettingKey &key) -> std::optional<QString> { return key.defaultText; });
}

const QDateTime Moment(QDate(2005, 12, 14), QTime(9, 46, 5));

// Mean difference per colour channel of two pictures of one size: under 10 for a JPEG of
// the same picture (sharp lettering costs the most), around 80 for another picture.
double meanDifference(const QImage &a, const QImage &b)
{
    // The loops and the divisor take their size from the first picture alone, so both must be
    // equally large and not empty.
    qint64 sum = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            sum += qAbs(qRed(p) - qRed(q)) + qAbs(qGreen(p) - qGreen(q))
                + qAbs(qBlue(p) - qBlue(q));
        }
    }
    return double(sum) / (3.0 * a.width() * a.height());
}

} // namespace

void CaptureCycleTest::cycleWritesPictureAndPage()
{
    QTemporaryDir dir;
    // The locale is fixed because the stamp in the picture is written in its form.
    CaptureCycle cycle(dir.path(), QLocale(QLocale::English, QLocale::UnitedStates));
    const CaptureCycle::Outcome out
        = cycle.run(defaults(), BuiltInPictures::imgNoVideoSource(), true, Moment);

    QVERIFY2(out.ok(), qPrintable(out.error));
    QCOMPARE(out.statusLines,
        QStringList({"No video. Default image applied", "Image saved to file.",
            "Single image HTML file saved locally"}));
    QCOMPARE(out.imagePath, dir.filePath("vuestrellite.jpg"));
    QCOMPARE(fixture::readAll(dir.filePath("vuestrellite.htm")), fixture::defaultPage());
    const QImage saved = fixture::decoded(out.imagePath);
    QCOMPARE(saved.size(), QSize(160, 120));
    // The colours have been through JPEG, so they are compared with near() and not exactly. The
    // point (0, 60) lies on the frame between the two bands; the next two lie inside the frame,
    // each in a band.
    QVERIFY(fixture::near(saved.pixel(0, 60), QColor(255, 0, 0))); // the 2-pixel frame
    QVERIFY(fixture::near(saved.pixel(4, 3), QColor(255, 255, 0))); // top band, above the text
    QVERIFY(fixture::near(saved.pixel(4, 116), QColor(255, 255, 0))); // bottom band (split)

    // Only the status line and the flag are looked at, so this picture needs no particular
    // content. The false says that it came from a device, which changes the first line.
    const CaptureCycle::Outcome device
        = cycle.run(defaults(), QImage(160, 120, QImage::Format_RGB888), false, Moment);
    QCOMPARE(device.statusLines.value(0), QStringLiteral("Image captured"));
    QVERIFY(device.jpegWritten);
}

void CaptureCycleTest::captionsOnlyWhenEnabled_data()
{
    QTest::addColumn<QString>("enable");
    QTest::addColumn<bool>("drawn");
    QTest::newRow("1: drawn") << "1" << true;
    QTest::newRow("0: not drawn") << "0" << false;
    QTest::newRow("2 (grey): not drawn") << "2" << false;
}

// Without captions the picture goes on as taken, on the canvas of the frame size.
void CaptureCycleTest::captionsOnlyWhenEnabled()
{
    QFETCH(QString, enable);
    QFETCH(bool, drawn);
    // Only EnableCaption is replaced, and as text, so the switch is read in the way a stored value
    // would be.
    const Values v = StoredCaptureSettings::fromTexts([&](const SettingKey &key) {
        return std::optional<QString>(
            key.key == QLatin1String("EnableCaption") ? enable : key.defaultText);
    });
    QImage picture(100, 80, QImage::Format_RGB888);
    picture.fill(Qt::blue);
    const QImage plain
        = CaptionCompositor::canvas(picture, QSize(160, 120), DesignedControls::canvasBackground());
    const QImage composed
        = CaptureCycle::compose(picture, v, QStringLiteral("12/14/2005 9:46:05 AM"));
    QCOMPARE(composed.size(), QSize(160, 120));
    QCOMPARE(composed != plain, drawn);
    // The picture is 100 pixels wide and must not be stretched to 160, so x 150 still shows the
    // background. Halfway down no caption band reaches the point, so this holds for all three
    // rows.
    QCOMPARE(composed.pixel(150, 60), DesignedControls::canvasBackground().rgb());
}

// The stored defaults, the locale's date and time: the picture the cycle made before the
// [Caption] group existed, pixel for pixel.
void CaptureCycleTest::defaultsDrawAsBefore()
{
    QTemporaryDir dir;
    CaptureCycle cycle(dir.path(), QLocale(QLocale::English, QLocale::UnitedStates));
    const CaptureCycle::Outcome out
        = cycle.run(defaults(), BuiltInPictures::imgNoVideoSource(), true, Moment);
    QVERIFY2(out.ok(), qPrintable(out.error));
    // An empty result means that the pictures are equal; otherwise the text says what differs. The
    // picture compared is the composed one in memory, as the saved file has JPEG losses and could
    // not match pixel for pixel.
    const QString difference = fixture::comparedWithGolden(out.picture, "cycle-defaults");
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
}

void CaptureCycleTest::patternStampsTheMoment_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("stamp");
    QTest::newRow("ISO") << "yyyy-MM-dd HH:mm:ss"
                         << "2005-12-14 09:46:05";
    QTest::newRow("day and month by name") << "ddd d MMM, h:mm ap"
                                           << "Wed 14 Dec, 9:46 am";
    // The same fallback that CaptionDateTimeTest checks on the text alone, here followed into the
    // finished picture.
    QTest::newRow("a pattern that gives nothing: the locale's") << "'"
                                                                << "12/14/2005 9:46:05 AM";
}

// The picture of a cycle carries the moment as the pattern writes it, drawn as that text would
// be, with its second line and edge.
void CaptureCycleTest::patternStampsTheMoment()
{
    QFETCH(QString, pattern);
    QFETCH(QString, stamp);
    QTemporaryDir dir;
    CaptureCycle cycle(dir.path(), QLocale(QLocale::English, QLocale::UnitedStates));
    Values v = defaults();
    v.caption.extras.dateTimeFormat = pattern;
    v.caption.extras.secondLine = QStringLiteral("Harbour");
    v.caption.extras.edge = CaptionExtras::TextEdge::Outline;
    const CaptureCycle::Outcome out
        = cycle.run(v, BuiltInPictures::imgNoVideoSource(), true, Moment);
    QVERIFY2(out.ok(), qPrintable(out.error));
    // compose() gets the stamp as finished text, so equality shows that the cycle drew just what
    // the pattern should give. The check after it adds one character and expects a different
    // picture: without it, a stamp that was never drawn would pass too.
    QCOMPARE(out.picture, CaptureCycle::compose(BuiltInPictures::imgNoVideoSource(), v, stamp));
    QVERIFY(
        out.picture != CaptureCycle::compose(BuiltInPictures::imgNoVideoSource(), v, stamp + u'!'));
}

void CaptureCycleTest::failedStepStopsTheCycle_data()
{
    QTest::addColumn<QString>("imageFile");
    QTest::addColumn<QString>("htmlFile");
    QTest::addColumn<int>("linesBeforeFailure");
    QTest::addColumn<QString>("reason");

    // One line before the failure is the one about the picture's source. The slash at the end of
    // the reason asks for the full path in the message, not the relative name from the settings.
    QTest::newRow("JPEG into a missing folder") << "missing/cam.jpg"
                                                << "page.htm" << 1 << "Cannot write /";
    QTest::newRow("empty image name") << ""
                                      << "page.htm" << 1 << "No image file name is set";
    // Two lines mean that the JPEG was saved before the page failed; it stays, and jpegWritten is
    // expected to be true.
    QTest::newRow("page into a missing folder") << "cam.jpg"
                                                << "missing/page.htm" << 2 << "Cannot write /";
    QTest::newRow("empty page name") << "cam.jpg"
                                     << "" << 2 << "No web page file name is set";
}

// A failure names the file (or that there is none) and the reason, and nothing after it is
// written: no page that shows a picture that was not saved.
void CaptureCycleTest::failedStepStopsTheCycle()
{
    QFETCH(QString, imageFile);
    QFETCH(QString, htmlFile);
    QFETCH(int, linesBeforeFailure);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    Values v = defaults();
    v.imageFile = imageFile;
    v.htmlFile = htmlFile;
    // The temporary folder is new and has no folder "missing" in it, and the cycle is expected not
    // to create one.
    CaptureCycle cycle(dir.path());
    const CaptureCycle::Outcome out
        = cycle.run(v, BuiltInPictures::imgNoVideoSource(), true, Moment);

    QVERIFY(!out.ok());
    QCOMPARE(out.statusLines.size(), linesBeforeFailure);
    QVERIFY2(out.error.startsWith(reason), qPrintable(out.error));
    if (reason.startsWith(QStringLiteral("Cannot write")))
        QVERIFY2(out.error.contains(QStringLiteral("/missing/")), qPrintable(out.error));
    // pagePath may be empty when the cycle stopped early or had no page name. If it is set, no
    // file may be there.
    QVERIFY(out.pagePath.isEmpty() || !QFile::exists(out.pagePath));
    QCOMPARE(out.jpegWritten, linesBeforeFailure > 1);
}

void CaptureCycleTest::resolvesAgainstWorkingFolder_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");
    QTest::newRow("relative") << "cam.jpg"
                              << "/work/folder/cam.jpg";
    QTest::newRow("relative with dots") << "../cam.jpg"
                                        << "/work/cam.jpg";
    QTest::newRow("absolute") << "/srv/www/cam.jpg"
                              << "/srv/www/cam.jpg";
    // Joined to the working folder, an empty name would turn into the folder itself, and the cycle
    // could no longer report that no file name is set, as failedStepStopsTheCycle() expects.
    QTest::newRow("empty stays empty") << ""
                                       << "";
}

void CaptureCycleTest::resolvesAgainstWorkingFolder()
{
    QFETCH(QString, name);
    QFETCH(QString, expected);
    QCOMPARE(CaptureCycle(QStringLiteral("/work/folder")).resolve(name), expected);
}

void CaptureCycleTest::uploadRequest()
{
    QTemporaryDir dir;
    CaptureCycle cycle(dir.path());
    Values v = defaults();
    v.enableFtp = false;
    // With the upload switched off there is no request at all, rather than an empty one.
    QVERIFY(!cycle.uploadRequest(v));
    v.enableFtp = true;
    v.server = "ftp.example.org";
    v.user = "cam";
    v.password = "pw";
    v.folder = "/www/";
    v.imageFile = "pics/cam.jpg";
    const std::optional<UploadRequest> request = cycle.uploadRequest(v);
    QVERIFY(request);
    // The local file is resolved against the working folder, while the remote name stays as it was
    // entered, subfolder included. No cycle has run here, so the request is built without the
    // picture being on disk.
    QCOMPARE(QStringList({request->hostName, request->userName, request->userPassword,
                 request->remoteDirectory, request->localFile, request->remoteFile}),
        QStringList({"ftp.example.org", "cam", "pw", "/www/", dir.filePath("pics/cam.jpg"),
            "pics/cam.jpg"}));
}

// A camera that stops giving frames must never leave its last good frame on the web site:
// the cycle publishes the no-video picture with its line and says why, and once the camera
// is back the next cycle has a frame again.
void CaptureCycleTest::failedGrabPublishesNoVideoPicture()
{
    // Both clocks are captured by reference in the camera's callbacks, so they are declared before
    // the camera and outlive it.
    QDateTime now(QDate(2026, 12, 16), QTime(10, 0));
    qint64 monotonic = 0;
    // The device reads the wall clock and the capture the monotonic one. They have to move
    // together, or the two would disagree on how much time has passed.
    auto advance = [&](int ms) {
        now = now.addMSecs(ms);
        monotonic += ms;
    };
    CameraSession camera(std::make_unique<VideoCapture>(
        [&] { return std::make_unique<TestPatternDevice>("lost=10-20", [&] { return now; }); },
        [&] { return monotonic; }, false));
    Values v = defaults();
    // The test connects just this once. The frame expected after the loss must come without any
    // further call from here.
    QVERIFY(!camera.connect(v.iWidth, v.iHeight).error);
    QTemporaryDir dir;
    CaptureCycle cycle(dir.path());
    // Every cycle below is given the same Moment, not the moving clock, so this one picture
    // carries the right stamp for all of them. Taking the text from the cycle itself keeps the
    // test free of any particular locale.
    const QImage noVideo
        = CaptureCycle::compose(BuiltInPictures::imgNoVideoSource(), v, cycle.dateTimeText(Moment));

    const QStringList expected[] = {{"Image captured"}, {"No video. Default image applied"},
        {"No video. Default image applied"}, {"Image captured"}};
    // Added up, the cycles run at 0, 15, 17 and 26 seconds. The middle two fall within lost=10-20
    // and must publish the no-video picture; the last one is past it and must have a frame again.
    const int stepMs[] = {0, 15000, 2000, 9000};
    for (int i = 0; i < 4; ++i) {
        advance(stepMs[i]);
        const CaptureCycle::Outcome out = cycle.run(v, camera, Moment);
        QVERIFY2(out.ok(), qPrintable(out.error));
        // Only the line about the source is compared; mid() also copes with an empty list, where
        // first() would not.
        QCOMPARE(out.statusLines.mid(0, 1), expected[i]);
        const bool lost = expected[i].first().startsWith("No video");
        QCOMPARE(out.noVideo, lost);
        QCOMPARE(out.grabProblem.isEmpty(), !lost);
        // QImage equality also depends on the pixel format, hence the conversion before comparing.
        QCOMPARE(out.picture.convertToFormat(QImage::Format_RGB32) == noVideo, lost);
        // What a visitor gets is the file: the no-video picture exactly when the camera failed.
        QCOMPARE(meanDifference(fixture::decoded(out.imagePath), noVideo) < 12, lost);
    }
}

// The archive keeps every picture the cycle published, the one of this cycle, not the next.
void CaptureCycleTest::archivesEachPublishedPicture()
{
    QTemporaryDir dir;
    CaptureCycle cycle(dir.path(), QLocale(QLocale::English, QLocale::UnitedStates));
    Values v = defaults();
    v.archive = ArchiveOptions::defaults();
    v.archive.enabled = true;
    v.archive.folder = dir.filePath("archive");
    QImage red(160, 120, QImage::Format_RGB888);
    red.fill(Qt::red);
    const CaptureCycle::Outcome first = cycle.run(v, red, false, Moment);
    QVERIFY2(first.archiveError.isEmpty(), qPrintable(first.archiveError));
    // The default archive options sort by year, month and day and name the file by time: 9:46:05
    // becomes 094605.
    const QString kept = dir.filePath("archive/2005/12/14/094605.jpg");
    QCOMPARE(first.statusLines,
        QStringList({"Image captured", "Image saved to file.", "Image archived as " + kept,
            "Single image HTML file saved locally"}));
    QImage blue = red;
    blue.fill(Qt::blue);
    // The same Moment is used on purpose: the second picture wants the name that is already taken
    // and must get a numbered one instead of replacing the first.
    const CaptureCycle::Outcome second = cycle.run(v, blue, false, Moment);
    QVERIFY(second.statusLines.contains("Image archived as " + ArchivePattern::numbered(kept, 1)));
    // The first copy is read only after the second cycle has replaced the published picture. If
    // the two files still shared their content, it would be blue by now.
    QVERIFY(fixture::near(fixture::decoded(kept).pixel(80, 60), QColor(Qt::red)));
    QVERIFY(fixture::near(fixture::decoded(second.imagePath).pixel(80, 60), QColor(Qt::blue)));
}

// A full disk under the archive costs the archived copy and nothing else: the picture and
// the page are written and the upload is still due.
void CaptureCycleTest::archiveFailureLeavesTheRest()
{
    QTemporaryDir dir;
    CaptureCycle cycle(dir.path(), QLocale(QLocale::English, QLocale::UnitedStates));
    // Starts from the real disk functions and replaces only two of them, so everything else the
    // archive does still happens in the temporary folder.
    PictureArchive::Disk full = cycle.archive().disk();
    // EXDEV is the error for a link across file systems. It closes the way of linking, so that the
    // archive has to write a copy, which the next function makes fail.
    full.link = [](const QString &, const QString &) { return EXDEV; };
    full.write = [](const QString &path, QByteArrayView) {
        return FileWriteResult::failure(path, QStringLiteral("No space left on device"));
    };
    cycle.archive().setDisk(full);
    Values v = defaults();
    v.enableFtp = true;
    v.archive = ArchiveOptions::defaults();
    v.archive.enabled = true;
    v.archive.folder = dir.filePath("archive");
    const CaptureCycle::Outcome out
        = cycle.run(v, BuiltInPictures::imgNoVideoSource(), true, Moment);
    // A failed archive is no failure of the cycle: ok() stays true and the message goes into
    // archiveError, apart from error.
    QVERIFY2(out.ok(), qPrintable(out.error));
    QVERIFY(out.archiveError.startsWith("Image not archived: "));
    QVERIFY(out.archiveError.contains("No space left on device"));
    // The archive's line is simply absent; the page's line follows the picture's as if no archive
    // had been set.
    QCOMPARE(out.statusLines,
        QStringList({"No video. Default image applied", "Image saved to file.",
            "Single image HTML file saved locally"}));
    QVERIFY(out.jpegWritten);
    QCOMPARE(fixture::decoded(out.imagePath).size(), QSize(160, 120));
    QVERIFY(QFileInfo::exists(out.pagePath));
    QVERIFY(cycle.uploadRequest(v).has_value());
}
