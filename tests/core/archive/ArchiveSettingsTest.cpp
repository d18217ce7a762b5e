/*
 * Checks how the archive's options travel through the settings file: ArchiveSettings writes and
 * reads them, while a plain QSettings on the same path plants bad values or looks at what was
 * stored. The file on disk is the state the tests share, so it is removed before each of them. The
 * last test also saves through SettingsStore, to show that two writers can use one file.
 */
#include "ArchiveSettingsTest.h"

#include "archive/ArchiveSettings.h"
#include "settings/SettingsFile.h"
#include "settings/SettingsStore.h"
#include "settings/SettingsTable.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTest>

void ArchiveSettingsTest::init()
{
    // Qt Test calls init() before each test function and each data row, so a value planted by one
    // row cannot reach the next.
    QFile::remove(SettingsFile::path());
}

// The expected values are spelled out, not taken from ArchiveOptions::defaults(), so a changed
// default fails here; unusableValuesGiveDefaults() would simply follow it.
void ArchiveSettingsTest::defaults()
{
    const ArchiveOptions o = ArchiveSettings::read();
    QVERIFY(!o.enabled);
    QCOMPARE(o.folder,
        QStandardPaths::writableLocation(QStandardPaths::PicturesLocation) + "/Vuestrel-Divo");
    QCOMPARE(o.pattern, QStringLiteral("%Y/%m/%d/%H%M%S.jpg"));
    QCOMPARE(o.keepDays, 30);
    QCOMPARE(o.keepMegabytes, 2048);
    QCOMPARE(o.timeLapseFps, 24);
    QCOMPARE(o.timeLapseEvery, 1);
    QCOMPARE(o.timeLapseFormat, QStringLiteral("mp4"));
    QVERIFY(!o.timeLapsePublish);
}

void ArchiveSettingsTest::roundTrip()
{
    // Each value differs from its default, so a field that write() or read() dropped would come
    // back as the default and fail.
    ArchiveOptions o;
    o.enabled = true;
    o.folder = "/srv/cam";
    o.pattern = "%Y-%m-%d/%H%M.jpg";
    o.keepDays = 0;
    o.keepMegabytes = 100;
    o.timeLapseFps = 30;
    o.timeLapseEvery = 5;
    o.timeLapseFormat = "webm";
    o.timeLapsePublish = true;
    QVERIFY(ArchiveSettings::write(o));
    // Qt keeps one hex digit per class of user, the last two being group and others: 0x6600
    // passes, while 0x6644 leaves 0x0044 and fails.
    QCOMPARE(QFile::permissions(SettingsFile::path()) & 0x0077, QFileDevice::Permissions());
    const ArchiveOptions back = ArchiveSettings::read();
    QCOMPARE(back.enabled, true);
    QCOMPARE(back.folder, o.folder);
    QCOMPARE(back.pattern, o.pattern);
    QCOMPARE(back.keepDays, 0);
    QCOMPARE(back.keepMegabytes, 100);
    QCOMPARE(back.timeLapseFps, 30);
    QCOMPARE(back.timeLapseEvery, 5);
    QCOMPARE(back.timeLapseFormat, QStringLiteral("webm"));
    QVERIFY(back.timeLapsePublish);
    QCOMPARE(QSettings(SettingsFile::path(), QSettings::IniFormat).value("Archive/Enabled"),
        QVariant("1"));
}

void ArchiveSettingsTest::unusableValuesGiveDefaults_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::newRow("relative folder") << "Folder"
                                     << "cam";
    // Zero is a legal number of days, as roundTrip() shows, so the first unusable value is -1.
    QTest::newRow("negative days") << "KeepDays"
                                   << "-1";
    QTest::newRow("megabytes not a number") << "KeepMegabytes"
                                            << "lots";
    QTest::newRow("no frames per second") << "TimeLapseFps"
                                          << "0";
    QTest::newRow("unknown format") << "TimeLapseFormat"
                                    << "avi";
    QTest::newRow("enabled neither 0 nor 1") << "Enabled"
                                             << "2";
    QTest::newRow("publish neither 0 nor 1") << "TimeLapsePublish"
                                             << "yes";
    QTest::newRow("empty pattern") << "Pattern"
                                   << "";
}

void ArchiveSettingsTest::unusableValuesGiveDefaults()
{
    QFETCH(QString, key);
    QFETCH(QString, value);
    {
        // The scope matters: the QSettings destructor writes pending changes out, so the planted
        // value is in the file before read() opens it.
        QSettings s(SettingsFile::path(), QSettings::IniFormat);
        s.setValue("Archive/" + key, value);
    }
    const ArchiveOptions read = ArchiveSettings::read();
    const ArchiveOptions d = ArchiveOptions::defaults();
    QCOMPARE(read.enabled, d.enabled);
    QCOMPARE(read.folder, d.folder);
    QCOMPARE(read.pattern, d.pattern);
    QCOMPARE(read.keepDays, d.keepDays);
    QCOMPARE(read.keepMegabytes, d.keepMegabytes);
    QCOMPARE(read.timeLapseFps, d.timeLapseFps);
    QCOMPARE(read.timeLapseFormat, d.timeLapseFormat);
    QCOMPARE(read.timeLapsePublish, d.timeLapsePublish);
}

// The window's save cleans its own section only, and the archive's save leaves the
// window's keys as they were.
void ArchiveSettingsTest::groupsCoexist()
{
    ArchiveOptions o = ArchiveOptions::defaults();
    o.enabled = true;
    o.folder = "/srv/cam";
    QVERIFY(ArchiveSettings::write(o));
    {
        SettingsStore store(SettingsStore::Access::Write);
        store.write("Title", "Garden");
        store.write("NotOurs", "x");
        // Drops NotOurs and keeps Title; were it to reach beyond the store's own group, the folder
        // read back below would be lost.
        store.keepOnly(SettingsTable::saveOrder());
        QVERIFY(store.sync());
    }
    QCOMPARE(ArchiveSettings::read().folder, QStringLiteral("/srv/cam"));
    QVERIFY(ArchiveSettings::read().enabled);
    // Now the other direction: the archive saves last, over a file that already holds the window's
    // title.
    o.keepDays = 7;
    QVERIFY(ArchiveSettings::write(o));
    QSettings s(SettingsFile::path(), QSettings::IniFormat);
    QCOMPARE(s.value("Settings/Title").toString(), QStringLiteral("Garden"));
    QVERIFY(!s.contains("Settings/NotOurs"));
    QCOMPARE(s.value("Archive/KeepDays").toString(), QStringLiteral("7"));
    QCOMPARE(s.childGroups(), QStringList({"Archive", "Settings"}));
}
