/*
 * Drives CaptureRun in process, with settings and time fixed by the test, and compares the outcome
 * with the files on disk. Values and a picture go into run(), which saves the picture, then the
 * page, and returns the status lines, the two paths and the error. The tests of compose() and
 * resolve() call those steps directly and write no file.
 */
#include "CaptureRunTest.h"

#include "CliFixtures.h"

#include "capture/BuiltInPictures.h"
#include "capture/CaptionCompositor.h"
#include "capture/CaptureRun.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using Values = StoredCaptureSettings::Values;

namespace {

// Answers each key with its own default text, as if that were stored, so the tests don't depend on
// the settings of the machine they run on.
Values defaults()
{
    return StoredCaptureSettings::fromTexts(
        [](const SettingKey &key) -> std::optional<QString> { return key.defaultText; });
}

const QDateTime Moment(QDate(2005, 12, 14), QTime(9, 46, 5));

} // namespace

void CaptureRunTest::cycleWritesPictureAndPage()
{
    QTemporaryDir dir;
    CaptureRun run(dir.path(), QLocale(QLocale::English, QLocale::UnitedStates));
    const CaptureRun::Outcome out = run.run(
        defaults(), BuiltInPictures::imgNoVideoSource(), CaptureRun::Source::NoVideo, Moment);

    QVERIFY2(out.ok(), qPrintable(out.error));
    // The lines come in the order of the steps: source, picture, page. The failure test below
    // counts on that order.
    QCOMPARE(out.statusLines,
        QStringList({"No video. Default image applied", "Image saved to file.",
            "Single image HTML file saved locally"}));
    QCOMPARE(out.imagePath, dir.filePath("vuestrellite.jpg"));
    QCOMPARE(fixture::readAll(dir.filePath("vuestrellite.htm")), fixture::defaultPage());
    const QImage saved = fixture::decoded(out.imagePath);
    QCOMPARE(saved.size(), QSize(160, 120));
    // JPEG is lossy, so colours are compared with near() and not for equality. Row 60 is half-way
    // down the 120 rows; row 116 is the fourth from the bottom.
    QVERIFY(fixture::near(saved.pixel(0, 60), QColor(255, 0, 0))); // the 2-pixel frame
    QVERIFY(fixture::near(saved.pixel(4, 3), QColor(255, 255, 0))); // top band, above the text
    QVERIFY(fixture::near(saved.pixel(4, 116), QColor(255, 255, 0))); // bottom band (split)

    // This QImage is never filled, so its pixels are undefined; only the first status line, which
    // depends on the source, is compared.
    const CaptureRun::Outcome device = run.run(
        defaults(), QImage(160, 120, QImage::Format_RGB888), CaptureRun::Source::Device, Moment);
    QCOMPARE(device.statusLines.value(0), QStringLiteral("Image captured"));
}

void CaptureRunTest::captionsOnlyWhenEnabled_data()
{
    QTest::addColumn<QString>("enable");
    QTest::addColumn<bool>("drawn");
    QTest::newRow("1: drawn") << "1" << true;
    QTest::newRow("0: not drawn") << "0" << false;
    // Only 1 draws. A check for "not 0" would pass the other rows and fail this one.
    QTest::newRow("2 (grey): not drawn") << "2" << false;
}

// Without captions the picture goes on as taken, on the canvas of the frame size.
void CaptureRunTest::captionsOnlyWhenEnabled()
{
    QFETCH(QString, enable);
    QFETCH(bool, drawn);
    // Just one key differs from the defaults, so a difference in the pictures can come only from
    // the captions.
    const Values v = StoredCaptureSettings::fromTexts([&](const SettingKey &key) {
        return std::optional<QString>(
            key.key == QLatin1String("EnableCaption") ? enable : key.defaultText);
    });
    QImage picture(100, 80, QImage::Format_RGB888);
    picture.fill(Qt::blue);
    const QImage plain = CaptionCompositor::canvas(
        picture, QSize(160, 120), StoredCaptureSettings::canvasBackground());
    const QImage composed = CaptureRun::compose(picture, v, QStringLiteral("12/14/05 9:46:05 AM"));
    QCOMPARE(composed.size(), QSize(160, 120));
    QCOMPARE(composed != plain, drawn);
    // The picture is 100 wide and the canvas 160. Background at column 150 shows that the picture
    // was not stretched to the frame.
    QCOMPARE(composed.pixel(150, 60), StoredCaptureSettings::canvasBackground().rgb());
}

void CaptureRunTest::failedStepStopsTheCycle_data()
{
    QTest::addColumn<QString>("imageFile");
    QTest::addColumn<QString>("htmlFile");
    QTest::addColumn<int>("linesBeforeFailure");
    QTest::addColumn<QString>("failedPath");

    // One line before the failure is the source line alone; two means that the picture was saved
    // as well.
    QTest::newRow("JPEG into a missing folder") << "missing/cam.jpg"
                                                << "page.htm" << 1 << "missing/cam.jpg";
    // An empty path is contained in every text, so for this row only the "Cannot write" beginning
    // is really tested.
    QTest::newRow("empty image name") << ""
                                      << "page.htm" << 1 << "";
    QTest::newRow("page into a missing folder") << "cam.jpg"
                                                << "missing/page.htm" << 2 << "missing/page.htm";
}

// A failure names the file and the reason, and nothing after it is written: no page that
// shows a picture that was not saved.
void CaptureRunTest::failedStepStopsTheCycle()
{
    QFETCH(QString, imageFile);
    QFETCH(QString, htmlFile);
    QFETCH(int, linesBeforeFailure);
    QFETCH(QString, failedPath);
    QTemporaryDir dir;
    Values v = defaults();
    v.imageFile = imageFile;
    v.htmlFile = htmlFile;
    CaptureRun run(dir.path());
    const CaptureRun::Outcome out
        = run.run(v, BuiltInPictures::imgNoVideoSource(), CaptureRun::Source::NoVideo, Moment);

    QVERIFY(!out.ok());
    QCOMPARE(out.statusLines.size(), linesBeforeFailure);
    QVERIFY2(out.error.startsWith(QStringLiteral("Cannot write")), qPrintable(out.error));
    QVERIFY2(out.error.contains(failedPath), qPrintable(out.error));
    QVERIFY(!QFile::exists(out.pagePath));
}

void CaptureRunTest::resolvesAgainstWorkingFolder_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");
    QTest::newRow("relative") << "cam.jpg"
                              << "/work/folder/cam.jpg";
    QTest::newRow("relative with dots") << "../cam.jpg"
                                        << "/work/cam.jpg";
    QTest::newRow("absolute") << "/srv/www/cam.jpg"
                              << "/srv/www/cam.jpg";
    // Joining an empty name to the folder would give the folder itself, which is no file to write.
    QTest::newRow("empty stays empty") << ""
                                       << "";
}

void CaptureRunTest::resolvesAgainstWorkingFolder()
{
    QFETCH(QString, name);
    QFETCH(QString, expected);
    QCOMPARE(CaptureRun(QStringLiteral("/work/folder")).resolve(name), expected);
}
