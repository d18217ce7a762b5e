#include "ArchiveWindowTest.h"

#include "ArchiveDialog.h"
#include "RadosGatewayProcess.h"
#include "S3TestClient.h"
#include "StoredSettings.h"
#include "WindowFixture.h"

#include "archive/ArchiveIndex.h"
#include "archive/ArchiveSettings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPainter>
#include <QProgressDialog>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

namespace {

const QDateTime Start(QDate(2026, 3, 7), QTime(6, 0));

// Archived pictures as the capture cycle leaves them, one a minute, with an index.
ArchiveOptions archiveOf(const QString &root, int count)
{
    for (int i = 0; i < count; ++i) {
        const QDateTime t = Start.addSecs(60 * i);
        const QString path = root + t.toString("/yyyy/MM/dd/HHmmss") + ".jpg";
        QDir().mkpath(QFileInfo(path).path());
        QImage image(320, 240, QImage::Format_RGB32);
        image.fill(QColor::fromHsv(i % 360, 255, 200));
        image.save(path, "JPEG");
        QFile f(path);
        f.open(QIODevice::Append);
        f.setFileTime(t, QFileDevice::FileModificationTime);
    }
    ArchiveOptions o = ArchiveOptions::defaults();
    o.folder = root;
    ArchiveIndex::rebuild(root, ArchivePattern(o.pattern)).save(root);
    return o;
}

QStringList statusLines(const WindowFixture &f)
{
    QStringList log;
    for (int row = 0; row < f.window->statusLog().rowCount(); ++row)
        log << f.window->statusLog().line(row);
    return log;
}

// A window over an archive of a few pictures that sends to the local gateway's bucket
// "vids" under "cam/", with the given secret key.
void useGateway(WindowFixture &f, const QString &archiveRoot, const QString &secret)
{
    QVERIFY(ArchiveSettings::write(archiveOf(archiveRoot, 12)));
    f.window->Form_Load();
    f.find<QLineEdit>("txtServer")->setText(RadosGatewayProcess::shared()->serverText());
    f.find<QLineEdit>("txtFolder")->setText("/vids/cam/");
    f.find<QLineEdit>("txtUser")->setText(RadosGatewayProcess::accessKey());
    f.find<QLineEdit>("txtPassword")->setText(secret);
}

// Opens the archive dialog from the menu, as the user would, and has it make this video
// with "Publish" ticked; the dialog closes with OK once the video is written.
void makeAndPublish(WindowFixture &f, const QString &video)
{
    QTimer::singleShot(0, f.window.get(), [&f, video] {
        auto *dialog = f.window->findChild<ArchiveDialog *>();
        QCheckBox *publish = dialog->findChild<QCheckBox *>("chkPublish");
        if (!publish->isEnabled()) {
            dialog->reject();
            return;
        }
        publish->setChecked(true);
        QObject::connect(dialog, &ArchiveDialog::timeLapseFinished, dialog, &QDialog::accept);
        QTimer::singleShot(120000, dialog, &QDialog::reject); // never hang the test
        if (!dialog->makeTimeLapse(video))
            dialog->reject();
    });
    f.window->mnuArchive_Click();
}

} // namespace

void ArchiveWindowTest::init()
{
    StoredSettings::reset();
}

void ArchiveWindowTest::menuEntryBeforeTheEvents()
{
    WindowFixture f;
    const QList<QAction *> actions = f.find<QMenu>("mnuOptions")->actions();
    const qsizetype events = actions.indexOf(f.find<QAction>("mnuEvents"));
    QVERIFY(events > 0);
    QCOMPARE(actions.at(events - 1)->text(), QStringLiteral("Archive and Time-Lapse ..."));
    QCOMPARE(actions.at(events - 1)->objectName(), QStringLiteral("mnuArchive"));
}

// The [Archive] group, written before the window starts, reaches the capture, and the
// window's own save at the end leaves it in the file.
void ArchiveWindowTest::windowCapturesIntoTheArchiveAndKeepsItsGroup()
{
    QTemporaryDir archive;
    ArchiveOptions o = ArchiveOptions::defaults();
    o.enabled = true;
    o.folder = archive.path();
    o.keepDays = 3;
    {
        WindowFixture f(false);
        QVERIFY(ArchiveSettings::write(o));
        f.window->Form_Load();
        f.window->cmdSend_Click();
        QTRY_VERIFY(!f.window->cycleRunning());
        const QString kept = archive.filePath("2026/12/16/101530.jpg");
        QVERIFY(QFileInfo::exists(kept));
        QStringList log;
        for (int row = 0; row < f.window->statusLog().rowCount(); ++row)
            log << f.window->statusLog().line(row);
        QVERIFY2(log.contains("Image archived as " + kept), qPrintable(log.join('\n')));
        f.window->close();
    }
    const ArchiveOptions back = ArchiveSettings::read();
    QVERIFY(back.enabled);
    QCOMPARE(back.folder, archive.path());
    QCOMPARE(back.keepDays, 3);
    QVERIFY(QSettings(StoredSettings::path(), QSettings::IniFormat).contains("Settings/Title"));
}

void ArchiveWindowTest::dialogShowsAndReturnsTheSettings()
{
    QTemporaryDir dir;
    ArchiveOptions o = archiveOf(dir.path(), 3);
    o.keepMegabytes = 500;
    ArchiveDialog dialog(o);
    QVERIFY2(dialog.findChild<QLabel *>("lblSummary")
                 ->text()
                 .contains("3 pictures, 2026-03-07 to 2026-03-07"),
        qPrintable(dialog.findChild<QLabel *>("lblSummary")->text()));
    QCOMPARE(dialog.findChild<QDateEdit *>("dtpFrom")->date(), QDate(2026, 3, 7));
    dialog.findChild<QCheckBox *>("chkEnabled")->setChecked(true);
    dialog.findChild<QSpinBox *>("spnKeepDays")->setValue(0);
    dialog.findChild<QComboBox *>("cmbFormat")->setCurrentIndex(1);
    dialog.findChild<QLineEdit *>("txtFolder")->setText("relative/is/refused");
    const ArchiveOptions back = dialog.options();
    QVERIFY(back.enabled);
    QCOMPARE(back.keepDays, 0);
    QCOMPARE(back.keepMegabytes, 500);
    QCOMPARE(back.timeLapseFormat, QStringLiteral("webm"));
    QCOMPARE(back.folder, dir.path());
}

// The encoding runs on a worker; the window's thread stays free and the progress dialog
// counts the frames as they are reported. The result, a line long enough to wrap, is
// seen whole in the dialog.
void ArchiveWindowTest::progressDialogFollowsTheWorker()
{
    QTemporaryDir dir;
    ArchiveDialog dialog(archiveOf(dir.path() + "/a", 60));
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QSignalSpy done(&dialog, &ArchiveDialog::timeLapseFinished);
    QStringList labels;
    QVERIFY(dialog.makeTimeLapse(dir.filePath("day.mp4")));
    QVERIFY(dialog.encoding());
    QVERIFY(!dialog.makeTimeLapse(dir.filePath("second.mp4"))); // one at a time
    QPointer<QProgressDialog> progress = dialog.progressDialog();
    QVERIFY(progress && progress->isVisible());
    QCOMPARE(progress->maximum(), 60);
    QTimer watch;
    connect(&watch, &QTimer::timeout, [&] {
        if (progress)
            labels << progress->labelText();
    });
    watch.start(2);
    QTRY_COMPARE_WITH_TIMEOUT(done.size(), 1, 120000);
    QVERIFY(!dialog.encoding());
    QVERIFY(labels.filter(QRegularExpression("^Frame \\d+ of 60, \\d+:\\d\\d left$")).size() >= 1);
    QCOMPARE(dialog.lastResult().frames, 60);
    const QLabel *result = dialog.findChild<QLabel *>("lblTimeLapse");
    QCOMPARE(result->text(),
        "60 frames written to " + dir.filePath("day.mp4") + " (0 damaged pictures skipped)");
    QTRY_VERIFY(result->height() >= result->heightForWidth(result->width()));
    QVERIFY(result->heightForWidth(result->width()) > result->fontMetrics().height());
    QVERIFY(QFileInfo(dir.filePath("day.mp4")).size() > 0);
    QTRY_VERIFY(!dialog.progressDialog());
}

// Cancel in the progress dialog stops the worker between two frames; no file is left.
void ArchiveWindowTest::cancelInTheProgressDialog()
{
    QTemporaryDir dir;
    ArchiveOptions o = archiveOf(dir.path() + "/a", 200);
    o.timeLapseFormat = "webm";
    ArchiveDialog dialog(o);
    QSignalSpy done(&dialog, &ArchiveDialog::timeLapseFinished);
    QVERIFY(dialog.makeTimeLapse(dir.filePath("day.webm")));
    QPointer<QProgressDialog> progress = dialog.progressDialog();
    QTRY_VERIFY_WITH_TIMEOUT(progress->value() > 0, 60000);
    QPushButton *cancel = progress->findChild<QPushButton *>();
    QVERIFY(cancel);
    QTest::mouseClick(cancel, Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(done.size(), 1, 60000);
    QVERIFY(dialog.lastResult().cancelled);
    QVERIFY(dialog.lastResult().frames < 200);
    QCOMPARE(dialog.findChild<QLabel *>("lblTimeLapse")->text(),
        QStringLiteral("Cancelled; no video was written"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
}

// The box is off and cannot be ticked for an FTP server, and the choice made for a bucket
// survives a look at the dialog while an FTP server is set.
void ArchiveWindowTest::publishOnlyForObjectStorage()
{
    QTemporaryDir dir;
    ArchiveOptions o = archiveOf(dir.path(), 3);
    o.timeLapsePublish = true;
    ArchiveDialog dialog(o);
    QCheckBox *publish = dialog.findChild<QCheckBox *>("chkPublish");
    QVERIFY(!publish->isEnabled());
    QVERIFY(!publish->isChecked());
    QVERIFY(dialog.options().timeLapsePublish);
    dialog.allowPublishing(true);
    QVERIFY(publish->isEnabled());
    QVERIFY(publish->isChecked());
    publish->setChecked(false);
    QVERIFY(!dialog.options().timeLapsePublish);

    WindowFixture f;
    f.find<QLineEdit>("txtServer")->setText("ftp.example.org");
    bool enabled = true;
    QTimer::singleShot(0, f.window.get(), [&] {
        auto *shown = f.window->findChild<ArchiveDialog *>();
        enabled = shown->findChild<QCheckBox *>("chkPublish")->isEnabled();
        shown->reject();
    });
    f.window->mnuArchive_Click();
    QVERIFY(!enabled);
}

// The video lands beside the picture under timelapse/, byte for byte, typed as a video;
// the status log says so, and the dialog's choice is kept.
void ArchiveWindowTest::publishesTheVideoToTheBucket()
{
    if (!RadosGatewayProcess::shared())
        QSKIP(qPrintable(RadosGatewayProcess::whyUnusable()));
    QVERIFY(S3TestClient::makeBucket(RadosGatewayProcess::shared()->url(), "vids"));
    QTemporaryDir dir;
    WindowFixture f(false);
    useGateway(f, dir.filePath("a"), RadosGatewayProcess::secretKey());
    const QString video = dir.filePath("day one.mp4");
    makeAndPublish(f, video);
    QTRY_VERIFY2_WITH_TIMEOUT(
        statusLines(f).contains(QStringLiteral("Time-lapse video sent to server!")),
        qPrintable(statusLines(f).join('\n')), 60000);
    QVERIFY(statusLines(f).contains(QStringLiteral("Sending time-lapse video to server ...")));
    QVERIFY(!f.window->findChild<QMessageBox *>("FtpErrorBox"));
    const QString url = RadosGatewayProcess::shared()->url();
    const QString path = "/vids/cam/timelapse/day%20one.mp4";
    const auto got = S3TestClient::request("GET", url, path, true);
    QCOMPARE(got.status, 200L);
    QVERIFY(got.body.size() > 0);
    QVERIFY(got.body == TestFiles::readAll(video));
    const auto head = S3TestClient::request("HEAD", url, path, true);
    QCOMPARE(head.headers.value("content-type"), QByteArray("video/mp4"));
    QVERIFY(!head.headers.contains("cache-control"));
    QVERIFY(ArchiveSettings::read().timeLapsePublish);
}

// A wrong secret key: the picture's error box, with the service's code in its details, and
// no line saying the video was sent.
void ArchiveWindowTest::failedPublishingShowsTheUploadBox()
{
    if (!RadosGatewayProcess::shared())
        QSKIP(qPrintable(RadosGatewayProcess::whyUnusable()));
    QVERIFY(S3TestClient::makeBucket(RadosGatewayProcess::shared()->url(), "vids"));
    QTemporaryDir dir;
    WindowFixture f(false);
    useGateway(f, dir.filePath("a"), "not-the-secret");
    makeAndPublish(f, dir.filePath("day.webm"));
    QTRY_VERIFY_WITH_TIMEOUT(f.window->findChild<QMessageBox *>("FtpErrorBox"), 60000);
    const QMessageBox *box = f.window->findChild<QMessageBox *>("FtpErrorBox");
    QCOMPARE(box->windowTitle(), QStringLiteral("FTP Error"));
    QCOMPARE(box->text(), QStringLiteral("Could not transfer the image to the server!"));
    QVERIFY2(
        box->detailedText().contains("SignatureDoesNotMatch"), qPrintable(box->detailedText()));
    QVERIFY(!box->detailedText().contains("not-the-secret"));
    QVERIFY(statusLines(f).contains(QStringLiteral("Sending time-lapse video to server ...")));
    QVERIFY(!statusLines(f).contains(QStringLiteral("Time-lapse video sent to server!")));
}
