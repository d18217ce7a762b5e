#include "CaptureTest.h"
#include "WindowFixture.h"

#include "ColorSwatch.h"
#include "ImageView.h"
#include "Sounds.h"
#include "ToggleCheckBox.h"
#include "video/BuiltInPictures.h"

#include <QApplication>
#include <QClipboard>
#include <QColorDialog>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

// Answers the next message box once it shows, keeping its title and text.
struct BoxAnswerer
{
    QString seen;
    QTimer timer;
    BoxAnswerer()
    {
        QObject::connect(&timer, &QTimer::timeout, [this] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                seen = box->windowTitle() + "|" + box->text();
                box->accept();
            }
        });
        timer.start(10);
    }
};

// A desktop that refuses the clipboard to this program: whatever picture is put on it is
// replaced at once, as a clipboard owned by another program would be.
struct RefusingClipboard
{
    QMetaObject::Connection dropper;
    RefusingClipboard()
    {
        QClipboard *clipboard = QApplication::clipboard();
        dropper = QObject::connect(clipboard, &QClipboard::dataChanged, [clipboard] {
            if (!clipboard->image().isNull())
                clipboard->setText("another program's text");
        });
    }
    ~RefusingClipboard() { QObject::disconnect(dropper); }
};

} // namespace

void CaptureTest::cycleWritesPictureAndPage()
{
    WindowFixture f;
    f.window->UpdateStatus("before");
    f.find<QPushButton>("cmdSend")->click();
    const QString folder = f.folder.path();
    QCOMPARE(f.log().mid(0, 5),
        QStringList(
            {"Image/HTML files not sent (FTP disabled)", "Single image HTML file saved locally",
                "Image saved to file.", "No video. Default image applied", "before"}));
    QCOMPARE(f.window->state().ImageCount, 1);

    const QImage held = f.find<ImageView>("Picture2")->picture();
    QCOMPARE(held.size(), QSize(160, 120));
    QCOMPARE(QApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32),
        held.convertToFormat(QImage::Format_RGB32));
    // Default captions: a 2-pixel red frame and a yellow band at the top.
    QCOMPARE(held.pixelColor(80, 1), QColor(255, 0, 0));
    QCOMPARE(held.pixelColor(1, 60), QColor(255, 0, 0));
    QCOMPARE(held.pixelColor(5, 6), QColor(255, 255, 0));

    const QImage jpeg(folder + "/vuestrellite.jpg");
    QCOMPARE(jpeg.size(), QSize(160, 120));
    QCOMPARE(TestFiles::readAll(folder + "/vuestrellite.htm").size(), 168);
}

// The views and the commands that act on the last capture do not go through the clipboard.
void CaptureTest::viewDoesNotNeedTheClipboard()
{
    RefusingClipboard refusing;
    WindowFixture f;
    auto *view = f.find<ImageView>("Picture2");
    QCOMPARE(view->picture().convertToFormat(QImage::Format_RGB32),
        BuiltInPictures::imgNoVideoSource().convertToFormat(QImage::Format_RGB32));
    const QImage held = f.capture();
    QCOMPARE(held.size(), QSize(160, 120));
    QCOMPARE(held.pixelColor(80, 1), QColor(255, 0, 0)); // the capture's frame
    QCOMPARE(QApplication::clipboard()->text(), QString("another program's text"));
    const QString saved = f.folder.filePath("saved.bmp");
    QVERIFY(view->SaveBmp(saved).ok());
    QCOMPARE(QImage(saved).convertToFormat(QImage::Format_RGB32), held);
}

void CaptureTest::clearRegistryTitleWipesInstead()
{
    WindowFixture f;
    f.window->close(); // leaves a full settings file behind
    f.open();
    f.window->Form_Load();
    QVERIFY(QFile::exists(StoredSettings::path()));
    f.find<QLineEdit>("txtTitle")->setText("ClearRegistry");
    const int lines = f.log().size();
    BoxAnswerer answer;
    f.find<QPushButton>("cmdSend")->click();
    QCOMPARE(answer.seen, QString("Clear Registry|Registry Cleared"));
    QVERIFY(!StoredSettings::read("Title").isValid());
    QCOMPARE(f.log().size(), lines);
    QVERIFY(!QFile::exists(f.folder.path() + "/vuestrellite.jpg"));
    QCOMPARE(f.window->state().ImageCount, 0);

    f.find<QLineEdit>("txtTitle")->setText("clearregistry"); // any other case is a title
    f.find<QPushButton>("cmdSend")->click();
    QVERIFY(QFile::exists(f.folder.path() + "/vuestrellite.jpg"));
}

// Also on a stock desktop, where the default face is not installed and another stands in.
void CaptureTest::autoRefreshCapturesOnCaptionChanges()
{
    WindowFixture f;
    QSignalSpy cycles(f.window.get(), &frmMain::cycleStarted);
    f.find<ToggleCheckBox>("chkItalic")->click();
    f.find<QComboBox>("cmbFrames")->setCurrentIndex(3);
    QCOMPARE(cycles.count(), 0);
    f.find<ToggleCheckBox>("chkTestMode")->click();
    f.find<ToggleCheckBox>("chkItalic")->click();
    QCOMPARE(cycles.count(), 1);
    const int bandAt10pt = WindowFixture::topBandHeight(f.find<ImageView>("Picture2")->picture());
    f.find<QComboBox>("cmbFontSize")->setCurrentIndex(15);
    QCOMPARE(cycles.count(), 2);
    // The new size is already in the capture it triggered.
    QVERIFY(
        WindowFixture::topBandHeight(f.find<ImageView>("Picture2")->picture()) > bandAt10pt + 15);
    f.find<ToggleCheckBox>("chkEnableCaption")->click(); // no trigger of its own
    QCOMPARE(cycles.count(), 2);
}

// Cancel keeps the colour; a capture follows either way while Auto-Refresh is on.
// In the default face and size the date and time line stays inside the smallest frame: the
// band shows on both sides of the text in every row of the lower band.
void CaptureTest::defaultDateLineFitsTheSmallestFrame()
{
    WindowFixture f;
    f.now = QDateTime(QDate(2026, 12, 28), QTime(10, 58, 58)); // wide digits
    const QImage picture = f.capture();
    QCOMPARE(picture.size(), QSize(160, 120));
    const QColor band(255, 255, 0);
    int textRows = 0;
    for (int y = 100; y < 118; ++y) {
        QCOMPARE(picture.pixelColor(2, y), band);
        QCOMPARE(picture.pixelColor(157, y), band);
        for (int x = 3; x < 157; ++x)
            textRows += picture.pixelColor(x, y) != band;
    }
    QVERIFY(textRows > 0); // the line is there at all
}

// A custom colour the user adds is gone the next time the chooser opens.
void CaptureTest::colourChooserSetsTheSwatch()
{
    WindowFixture f(true, {{"EnableFTP", "0"}, {"TestMode", "1"}});
    QSignalSpy cycles(f.window.get(), &frmMain::cycleStarted);
    auto *swatch = f.find<ColorSwatch>("lblBGColor");
    QList<QColor> customOnOpening;
    for (bool accept : {false, true}) {
        QTimer answer;
        QObject::connect(&answer, &QTimer::timeout, [&] {
            if (auto *dialog = qobject_cast<QColorDialog *>(QApplication::activeModalWidget())) {
                customOnOpening << QColorDialog::customColor(0);
                QColorDialog::setCustomColor(0, Qt::red);
                dialog->setCurrentColor(Qt::green);
                accept ? dialog->accept() : dialog->reject();
            }
        });
        answer.start(10);
        QTest::mouseClick(swatch, Qt::LeftButton);
        QCOMPARE(swatch->color(), accept ? QColor(Qt::green) : QColor(255, 255, 0));
    }
    QCOMPARE(cycles.count(), 2);
    QCOMPARE(f.find<ImageView>("Picture2")->picture().pixelColor(5, 6), QColor(Qt::green));
    QCOMPARE(customOnOpening, QList<QColor>({Qt::white, Qt::white}));
}

void CaptureTest::silentSilencesBothSounds()
{
    WindowFixture f;
    auto *sounds = f.window->findChild<Sounds *>("sounds");
    QSignalSpy played(sounds, &Sounds::played);
    QSignalSpy beeped(sounds, &Sounds::beeped);
    f.window->PlayTransferSound(); // no sound files in the folder: beep
    QCOMPARE(beeped.count(), 1);
    for (const char *name : {"/camera.wav", "/smile.wav"}) {
        QFile wav(f.folder.path() + name);
        QVERIFY(wav.open(QIODevice::WriteOnly));
    }
    f.window->PlayWarningSound();
    f.window->PlayTransferSound();
    QCOMPARE(played.count(), 2);
    QCOMPARE(played.first().first().toString(), QString("smile.wav"));

    f.find<ToggleCheckBox>("chkSilent")->setValue(1);
    f.window->PlayTransferSound();
    f.window->PlayWarningSound();
    QFile::remove(f.folder.path() + "/camera.wav");
    f.window->PlayTransferSound(); // not even the beep
    QCOMPARE(played.count(), 2);
    QCOMPARE(beeped.count(), 1);
}

void CaptureTest::firstPictureAtStartup_data()
{
    QTest::addColumn<QByteArray>("device");
    QTest::addColumn<QString>("earlier"); // the JPEG an earlier run left: "good", "damaged", ""
    QTest::addColumn<QString>("shown"); // "file", "noVideo" or "noImage"
    QTest::newRow("no device") << QByteArray("none") << "good"
                               << "noVideo";
    QTest::newRow("device, earlier picture") << QByteArray("test") << "good"
                                             << "file";
    QTest::newRow("device, no picture yet") << QByteArray("test") << ""
                                            << "noImage";
    QTest::newRow("device, damaged picture") << QByteArray("test") << "damaged"
                                             << "noImage";
}

void CaptureTest::firstPictureAtStartup()
{
    QFETCH(QByteArray, device);
    QFETCH(QString, earlier);
    QFETCH(QString, shown);
    VideoEnvironment video(device.constData());
    WindowFixture f(false);
    const QString jpeg = f.folder.path() + "/vuestrellite.jpg";
    QImage picture(160, 120, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    if (earlier == "good")
        QVERIFY(picture.save(jpeg));
    const QByteArray damaged = "\xFF\xD8\xFF\xE0 cut short by a full disk";
    if (earlier == "damaged") {
        QFile file(jpeg);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(damaged) == damaged.size());
    }
    QApplication::clipboard()->setText("user's text");
    f.window->Form_Load();
    const QImage held
        = f.find<ImageView>("Picture2")->picture().convertToFormat(QImage::Format_RGB32);
    if (shown == "file") {
        QCOMPARE(held.pixelColor(80, 60).blue(), 254);
        QCOMPARE(QApplication::clipboard()->text(), QString("user's text"));
        return;
    }
    const QImage expected = shown == "noVideo" ? BuiltInPictures::imgNoVideoSource()
                                               : BuiltInPictures::imgNoImageCaptured();
    QCOMPARE(held, expected.convertToFormat(QImage::Format_RGB32));
    QCOMPARE(QApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32), held);
    // One line names the file that could not be shown, right after the start line.
    const QStringList unreadable = f.log().filter("vuestrellite.jpg");
    QCOMPARE(unreadable.size(), earlier == "damaged" ? 1 : 0);
    if (earlier == "damaged")
        QVERIFY2(
            unreadable.first().startsWith("Cannot read ") && f.log().at(1).startsWith("Started "),
            qPrintable(f.log().join('|')));
}

void CaptureTest::unwritableImageNameIsReported()
{
    WindowFixture f;
    QSignalSpy cycles(f.window.get(), &frmMain::cycleFinished);
    f.find<QLineEdit>("txtImageFile")->setText("missing-folder/cam.jpg");
    f.find<QPushButton>("cmdSend")->click();
    QCOMPARE(cycles.count(), 1);
    QVERIFY2(f.log().first().startsWith("Cannot write ")
            && f.log().first().contains(f.folder.filePath("missing-folder/cam.jpg")),
        qPrintable(f.log().first()));
    QCOMPARE(f.window->state().ImageCount, 0);
    QVERIFY(!QFile::exists(f.folder.path() + "/vuestrellite.htm"));
    f.find<QLineEdit>("txtImageFile")->setText("cam.jpg"); // the next cycle starts afresh
    f.find<QPushButton>("cmdSend")->click();
    QCOMPARE(f.log().at(1), QString("Single image HTML file saved locally"));
}

// A line break in a name (or a server's reply) would split one event over two lines of the
// log, the second one passing for a line of the program's own.
void CaptureTest::controlCharactersInANameStayOnOneLine()
{
    WindowFixture f;
    f.find<QLineEdit>("txtImageFile")->setText("missing-folder/cam\r\nStarted\t.jpg");
    f.find<QPushButton>("cmdSend")->click();
    const QStringList log = f.log();
    QVERIFY2(log.first().startsWith("Cannot write ")
            && log.first().contains("missing-folder/cam\\r\\nStarted\\t.jpg: "),
        qPrintable(log.first()));
    for (const QString &line : log)
        QVERIFY2(!line.contains(u'\r') && !line.contains(u'\n') && !line.contains(u'\t'),
            qPrintable(line));
}

// The system would take the name up to the NUL: the picture would be written as "cam".
void CaptureTest::nulInTheImageNameIsRefused()
{
    WindowFixture f;
    const QStringList before = QDir(f.folder.path()).entryList(QDir::Files);
    f.find<QLineEdit>("txtImageFile")->setText(QStringLiteral("cam") + QChar(u'\0') + ".jpg");
    f.find<QPushButton>("cmdSend")->click();
    QVERIFY2(f.log().first().contains("cam\\x00.jpg: a file name cannot hold a NUL character"),
        qPrintable(f.log().first()));
    QCOMPARE(f.window->state().ImageCount, 0);
    QCOMPARE(QDir(f.folder.path()).entryList(QDir::Files), before);
}

// A run killed while it wrote the picture, the page or the updater files left their
// temporary files; the next start removes those, and only those.
void CaptureTest::startRemovesLeftoversOfKilledWrites()
{
    WindowFixture f(false);
    const QStringList stale{"vuestrellite.jpg.0123abcd", "vuestrellite.htm.89abcdef",
        "Patchwell.dat.00c0ffee", "vuestrellite.ver.12345678"};
    const QStringList kept{"vuestrellite.jpg.bak", "vuestrellite.jpg.old", "other.jpg.0123abcd"};
    for (const QString &name : stale + kept) {
        QFile file(f.folder.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.setFileTime(
            QDateTime::currentDateTime().addDays(-1), QFileDevice::FileModificationTime));
    }
    f.window->Form_Load();
    for (const QString &name : stale)
        QVERIFY2(!QFile::exists(f.folder.filePath(name)), qPrintable(name));
    for (const QString &name : kept)
        QVERIFY2(QFile::exists(f.folder.filePath(name)), qPrintable(name));
}

// The headless command reads the same store and must publish what the window publishes.
// The time line is off so that both pictures carry the same text.
void CaptureTest::headlessCommandMakesTheSameFiles()
{
    WindowFixture f(true,
        {{"EnableFTP", "0"}, {"TopOption", "0"}, {"Title", "Pond & Garden"}, {"Split", "0"},
            {"Reverse", "0"}, {"FramesIndex", "3"}, {"BGColor", "16744448"}});
    f.find<QPushButton>("cmdSend")->click();
    QTemporaryDir out;
    QProcess command;
    command.start(CAPTURE_EXE, {"--device", "none", "--dir", out.path(), "--no-upload"});
    QVERIFY(command.waitForFinished(60000));
    QCOMPARE(command.exitCode(), 0);
    const QImage headless(out.filePath("vuestrellite.jpg"));
    const QImage window(f.folder.filePath("vuestrellite.jpg"));
    QCOMPARE(headless, window);
    QCOMPARE(TestFiles::readAll(out.filePath("vuestrellite.htm")),
        TestFiles::readAll(f.folder.filePath("vuestrellite.htm")));
}
