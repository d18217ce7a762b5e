#include "PublishingWindowTest.h"

#include "PublishingDialog.h"
#include "StoredSettings.h"
#include "WindowFixture.h"

#include "archive/ArchiveSettings.h"
#include "publish/PublishingSettings.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QMenu>
#include <QTest>
#include <QTimer>

namespace {

// Ticks or clears Public in the dialog the window is about to show, and presses OK or Cancel.
void answerDialog(bool tick, bool accept)
{
    QTimer::singleShot(0, [tick, accept] {
        auto *dialog = qobject_cast<PublishingDialog *>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        dialog->findChild<QCheckBox *>("chkPublic")->setChecked(tick);
        if (accept)
            dialog->accept();
        else
            dialog->reject();
    });
}

} // namespace

void PublishingWindowTest::init()
{
    StoredSettings::reset();
}

void PublishingWindowTest::menuEntryBeforeTheArchive()
{
    WindowFixture f;
    const QList<QAction *> actions = f.find<QMenu>("mnuOptions")->actions();
    const qsizetype archive = actions.indexOf(f.find<QAction>("mnuArchive"));
    QVERIFY(archive > 0);
    QCOMPARE(actions.at(archive - 1)->objectName(), QStringLiteral("mnuPublishing"));
    QCOMPARE(actions.at(archive - 1)->text(), QStringLiteral("Publishing ..."));
}

// Cancel changes nothing; OK writes the group at once; the window's save at the end leaves
// it, and the archive's group, in the file.
void PublishingWindowTest::dialogKeepsItsGroupBesideTheWindows()
{
    ArchiveOptions archive = ArchiveOptions::defaults();
    archive.keepDays = 9;
    {
        WindowFixture f(false); // the fixture writes a fresh settings file first
        QVERIFY(ArchiveSettings::write(archive));
        f.window->Form_Load();
        QAction *entry = f.window->findChild<QAction *>("mnuPublishing");
        answerDialog(true, false);
        entry->trigger();
        QVERIFY(!PublishingSettings::read().publicRead);
        answerDialog(true, true);
        entry->trigger();
        QVERIFY(PublishingSettings::read().publicRead);
        f.window->close();
    }
    QSettings stored(StoredSettings::path(), QSettings::IniFormat);
    QCOMPARE(stored.value("Publishing/Public").toString(), QStringLiteral("1"));
    QCOMPARE(ArchiveSettings::read().keepDays, 9);
    QVERIFY(stored.contains("Settings/Title"));
    {
        WindowFixture f; // reads the group back and offers it in the dialog
        answerDialog(false, true);
        f.window->findChild<QAction *>("mnuPublishing")->trigger();
    }
    QVERIFY(!PublishingSettings::read().publicRead);
}
