#include "ArchiveRetentionTest.h"

#include "ArchiveFixtures.h"

#include "archive/ArchiveIndex.h"
#include "archive/ArchiveRetention.h"
#include "archive/PictureArchive.h"

#include <QTemporaryDir>
#include <QTest>

namespace {

const QString Pattern = QStringLiteral("%Y/%m/%d/%H%M%S.jpg");
const QDate Today(2026, 3, 10);

QString nameAt(const QDateTime &t)
{
    return t.toString(QStringLiteral("yyyy/MM/dd/HHmmss")) + QStringLiteral(".jpg");
}

// Two pictures a day, at 06:00 and 18:00 unless told, from the first of March to today; 100
// bytes each.
void fillMarch(const QString &root, const QList<QTime> &times = {QTime(6, 0), QTime(18, 0)})
{
    for (QDate day(2026, 3, 1); day <= Today; day = day.addDays(1)) {
        for (const QTime &time : times) {
            const QDateTime t(day, time);
            QVERIFY(fixture::picture(QDir(root).filePath(nameAt(t)), 100, t));
        }
    }
}

// The pictures fillMarch() makes, oldest first.
QStringList marchNames()
{
    QStringList names;
    for (QDate day(2026, 3, 1); day <= Today; day = day.addDays(1)) {
        for (int hour : {6, 18})
            names << nameAt(QDateTime(day, QTime(hour, 0)));
    }
    return names;
}

QStringList days(const QString &root)
{
    return QDir(root + "/2026/03").entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

void ArchiveRetentionTest::keepsDays_data()
{
    QTest::addColumn<int>("keepDays");
    QTest::addColumn<QStringList>("left");
    QTest::newRow("3 days: today and two before") << 3 << QStringList({"08", "09", "10"});
    QTest::newRow("1 day: today") << 1 << QStringList({"10"});
    QTest::newRow("more days than there are")
        << 60 << QStringList({"01", "02", "03", "04", "05", "06", "07", "08", "09", "10"});
    QTest::newRow("0: no limit") << 0
                                 << QStringList({"01", "02", "03", "04", "05", "06", "07", "08",
                                        "09", "10"});
}

// A day counts whole, whatever the time of day now: its empty folder goes with it. Each day's
// pictures are taken at its first and its last millisecond, so the first moment of the oldest
// kept day is kept and the last moment before it is not.
void ArchiveRetentionTest::keepsDays()
{
    QFETCH(int, keepDays);
    QFETCH(QStringList, left);
    QTemporaryDir root;
    fillMarch(root.path(), {QTime(0, 0), QTime(23, 59, 59, 999)});
    const ArchivePattern pattern(Pattern);
    ArchiveIndex index = ArchiveIndex::rebuild(root.path(), pattern);
    const ArchiveRetention::Outcome out
        = ArchiveRetention(root.path(), pattern)
              .prune(index, {keepDays, 0}, QDateTime(Today, QTime(1, 0)));
    QVERIFY2(out.error.isEmpty(), qPrintable(out.error));
    QCOMPARE(days(root.path()), left);
    QCOMPARE(out.removedFiles, (10 - left.size()) * 2);
    QCOMPARE(index.totalFiles(), left.size() * 2);
    QCOMPARE(index.folders().size(), left.size());
}

void ArchiveRetentionTest::keepsSizeOldestFirst_data()
{
    QTest::addColumn<qint64>("keepBytes");
    QTest::addColumn<int>("left"); // of the 20 pictures of 100 bytes
    QTest::newRow("room for five and a half") << qint64(550) << 5;
    QTest::newRow("room for exactly five") << qint64(500) << 5;
    QTest::newRow("a byte short of five") << qint64(499) << 4;
    QTest::newRow("room for exactly all") << qint64(2000) << 20;
    QTest::newRow("a byte short of all") << qint64(1999) << 19;
}

// Over the size, the oldest pictures go one by one, across days, until it fits; an archive
// exactly at its size fits.
void ArchiveRetentionTest::keepsSizeOldestFirst()
{
    QFETCH(qint64, keepBytes);
    QFETCH(int, left);
    QTemporaryDir root;
    fillMarch(root.path());
    const ArchivePattern pattern(Pattern);
    ArchiveIndex index = ArchiveIndex::rebuild(root.path(), pattern);
    const ArchiveRetention::Outcome out
        = ArchiveRetention(root.path(), pattern)
              .prune(index, {0, keepBytes}, QDateTime(Today, QTime(20, 0)));
    QCOMPARE(out.removedFiles, 20 - left);
    QCOMPARE(index.totalBytes(), left * 100);
    QCOMPARE(fixture::filesBelow(root.path()), marchNames().mid(20 - left));
}

// Only what the pattern could have made is removed; a folder that still holds something of
// the user's stays.
void ArchiveRetentionTest::leavesForeignFilesAlone()
{
    QTemporaryDir root;
    fillMarch(root.path());
    const QDateTime old(QDate(2026, 3, 1), QTime(7, 0));
    QVERIFY(fixture::picture(root.filePath("2026/03/01/holiday.jpg"), 10, old));
    QVERIFY(fixture::picture(root.filePath("2026/03/01/notes.txt"), 10, old));
    const ArchivePattern pattern(Pattern);
    ArchiveIndex index = ArchiveIndex::rebuild(root.path(), pattern);
    ArchiveRetention(root.path(), pattern).prune(index, {2, 0}, QDateTime(Today, QTime(1, 0)));
    QCOMPARE(days(root.path()), QStringList({"01", "09", "10"}));
    QCOMPARE(fixture::filesBelow(root.filePath("2026/03/01")),
        QStringList({"holiday.jpg", "notes.txt"}));
}

// The user moved the oldest day next to the archive, into a folder whose name begins with
// the archive's, and left a link in its place. What the link leads to is the user's own.
void ArchiveRetentionTest::linkedDayOutsideIsLeftAlone()
{
    QTemporaryDir work;
    const QString root = work.filePath("Vuestrel-Divo");
    fillMarch(root);
    const ArchivePattern pattern(Pattern);
    ArchiveIndex index = ArchiveIndex::rebuild(root, pattern);
    const QString moved = work.filePath("Vuestrel-Divo-old/2026/03/01");
    QVERIFY(QDir().mkpath(QFileInfo(moved).path()));
    QVERIFY(QDir().rename(root + "/2026/03/01", moved));
    QVERIFY(QFile::link(moved, root + "/2026/03/01"));
    ArchiveRetention(root, pattern).prune(index, {2, 0}, QDateTime(Today, QTime(1, 0)));
    QCOMPARE(fixture::filesBelow(moved), QStringList({"060000.jpg", "180000.jpg"}));
    QCOMPARE(days(root), QStringList({"01", "09", "10"}));
    QCOMPARE(index.totalFiles(), 4);
}

// Twelve pictures of one second with the same time, as a disk that keeps times to the second
// has them: all are ours, and they go in the order they were taken.
void ArchiveRetentionTest::manyInOneSecond()
{
    QTemporaryDir root;
    const QDateTime t(Today, QTime(9, 4, 5));
    QStringList names;
    for (int n = 0; n < 12; ++n) {
        names << ArchivePattern::numbered(nameAt(t), n);
        QVERIFY(fixture::picture(root.filePath(names.last()), 100, t));
    }
    const ArchivePattern pattern(Pattern);
    ArchiveIndex index = ArchiveIndex::rebuild(root.path(), pattern);
    QCOMPARE(index.totalFiles(), 12);
    ArchiveRetention(root.path(), pattern).prune(index, {0, 300}, t);
    QStringList newest = names.mid(9);
    newest.sort();
    QCOMPARE(fixture::filesBelow(root.path()), newest);
}

void ArchiveRetentionTest::keepsTheNewPicture()
{
    QTemporaryDir root;
    const QDateTime t(Today, QTime(12, 0));
    QVERIFY(fixture::picture(root.filePath(nameAt(t)), 5000, t));
    const ArchivePattern pattern(Pattern);
    ArchiveIndex index = ArchiveIndex::rebuild(root.path(), pattern);
    ArchiveRetention(root.path(), pattern).prune(index, {1, 1000}, t, nameAt(t));
    QVERIFY(QFileInfo::exists(root.filePath(nameAt(t))));
    QCOMPARE(index.totalFiles(), 1);
}

// Pictures the user deleted by hand leave the index wrong; pruning sets it right from the
// folder it lists, and never goes round in circles.
void ArchiveRetentionTest::staleIndexIsCorrected()
{
    QTemporaryDir root;
    fillMarch(root.path());
    const ArchivePattern pattern(Pattern);
    ArchiveIndex index = ArchiveIndex::rebuild(root.path(), pattern);
    QVERIFY(QDir(root.filePath("2026/03/01")).removeRecursively());
    QVERIFY(QFile::remove(root.filePath("2026/03/02/060000.jpg")));
    const ArchiveRetention::Outcome out
        = ArchiveRetention(root.path(), pattern)
              .prune(index, {0, 1000}, QDateTime(Today, QTime(20, 0)));
    QCOMPARE(out.removedFiles, 7); // 17 pictures were left, 10 fit
    QCOMPARE(index.totalBytes(), 1000);
    QCOMPARE(index.totalBytes(), ArchiveIndex::rebuild(root.path(), pattern).totalBytes());
}

// Pruning works from the index: a picture the index does not know of, in a folder that is
// not the oldest, stays unknown (a full walk would have found it).
void ArchiveRetentionTest::onlyTheOldestFolderIsListed()
{
    QTemporaryDir root;
    fillMarch(root.path());
    const ArchivePattern pattern(Pattern);
    ArchiveIndex index = ArchiveIndex::rebuild(root.path(), pattern);
    const QDateTime t(QDate(2026, 3, 9), QTime(7, 0));
    QVERIFY(fixture::picture(root.filePath(nameAt(t)), 100, t));
    ArchiveRetention(root.path(), pattern).prune(index, {9, 0}, QDateTime(Today, QTime(1, 0)));
    QCOMPARE(index.totalFiles(), 18);
    QCOMPARE(ArchiveIndex::rebuild(root.path(), pattern).totalFiles(), 19);
}

// The archive applies the limits of its options each time it keeps a picture, in
// megabytes and days, with the capture's time as the clock.
void ArchiveRetentionTest::limitsThroughTheArchive()
{
    QTemporaryDir work;
    const QString root = work.filePath("a");
    fillMarch(root);
    const QDateTime now(Today.addDays(1), QTime(9, 0));
    QVERIFY(fixture::picture(work.filePath("cam.jpg"), 1024 * 1024 - 150, now));
    ArchiveOptions o = ArchiveOptions::defaults();
    o.folder = root;
    o.keepDays = 2;
    o.keepMegabytes = 1;
    const PictureArchive::Result kept = PictureArchive().keep(work.filePath("cam.jpg"), o, now);
    QVERIFY2(kept.ok(), qPrintable(kept.error));
    // Day 10 is within two days of the 11th, but only 150 bytes fit beside the new picture.
    QCOMPARE(kept.prunedFiles, 19);
    QCOMPARE(fixture::filesBelow(root),
        QStringList({".vuestrel-archive-index", "2026/03/10/180000.jpg", "2026/03/11/090000.jpg"}));
}

// The clock was an hour ahead for 31 pictures, then set right: the 8 pictures taken after
// it are dated before them. Over the size, the pictures taken first go, not the new ones,
// and the archive ends within its limit.
void ArchiveRetentionTest::clockSetBack()
{
    QTemporaryDir work;
    const QString root = work.filePath("a");
    const QString published = work.filePath("cam.jpg");
    ArchiveOptions o = ArchiveOptions::defaults();
    o.folder = root;
    o.keepDays = 0;
    o.keepMegabytes = 1; // 26 pictures of 40000 bytes
    const QDateTime ahead(Today, QTime(11, 0));
    QList<QDateTime> taken;
    for (int i = 0; i < 31; ++i)
        taken << ahead.addSecs(i * 60);
    for (int i = 0; i < 8; ++i)
        taken << ahead.addSecs(-3600 + 31 * 60 + i * 60);
    PictureArchive archive;
    for (const QDateTime &t : taken) {
        QFile::remove(published); // replaced, as the capture cycle replaces it
        QVERIFY(fixture::picture(published, 40000, t));
        const PictureArchive::Result kept = archive.keep(published, o, t);
        QVERIFY2(kept.ok(), qPrintable(kept.error));
    }
    QStringList expected{".vuestrel-archive-index"};
    for (qsizetype i = 13; i < taken.size(); ++i)
        expected << nameAt(taken.at(i));
    expected.sort();
    QCOMPARE(fixture::filesBelow(root), expected);
    QCOMPARE(ArchiveIndex::read(root)->totalBytes(), 26 * 40000);
}
