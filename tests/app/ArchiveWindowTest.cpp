#include "ArchiveWindowTest.h"

#include "StoredSettings.h"
#include "WindowFixture.h"
#include "frmArchive.h"

#include "archive/ArchiveIndex.h"
#include "archive/ArchiveSettings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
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

} // namespace

void ArchiveWindowTest::init()
{
    StoredSettings::reset();
}

void ArchiveWindowTest::menuEntryComesLast()
{
    WindowFixture f;
    const QMenu *options = f.find<QMenu>("mnuOptions");
    QCOMPARE(options->actions().last()->text(), QStringLiteral("Archive and Time-Lapse ..."));
    QCOMPARE(options->actions().last()->objectName(), QStringLiteral("mnuArchive"));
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
    frmArchive dialog(o);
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
// counts the frames as they are reported.
void ArchiveWindowTest::progressDialogFollowsTheWorker()
{
    QTemporaryDir dir;
    frmArchive dialog(archiveOf(dir.path() + "/a", 60));
    QSignalSpy done(&dialog, &frmArchive::timeLapseFinished);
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
    QCOMPARE(dialog.findChild<QLabel *>("lblTimeLapse")->text(),
        "60 frames written to " + dir.filePath("day.mp4") + " (0 damaged pictures skipped)");
    QVERIFY(QFileInfo(dir.filePath("day.mp4")).size() > 0);
    QTRY_VERIFY(!dialog.progressDialog());
}

// Cancel in the progress dialog stops the worker between two frames; no file is left.
void ArchiveWindowTest::cancelInTheProgressDialog()
{
    QTemporaryDir dir;
    ArchiveOptions o = archiveOf(dir.path() + "/a", 200);
    o.timeLapseFormat = "webm";
    frmArchive dialog(o);
    QSignalSpy done(&dialog, &frmArchive::timeLapseFinished);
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
