#include "PictureArchiveTest.h"

#include "ArchiveFixtures.h"

#include "archive/ArchiveIndex.h"
#include "archive/ArchivePattern.h"
#include "archive/PictureArchive.h"
#include "files/AtomicFile.h"

#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>

namespace {

const QDateTime Moment(QDate(2026, 3, 7), QTime(9, 4, 5));

ArchiveOptions optionsFor(const QString &folder)
{
    ArchiveOptions o = ArchiveOptions::defaults();
    o.enabled = true;
    o.folder = folder;
    return o;
}

ino_t inodeOf(const QString &path)
{
    struct stat st
    { };
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

dev_t deviceOf(const QString &path)
{
    struct stat st
    { };
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_dev : 0;
}

QByteArray contentOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Dates a file or folder back, as if what last changed it had happened that much earlier.
bool dateBack(const QString &path, int seconds)
{
    struct stat st
    { };
    const QByteArray name = QFile::encodeName(path);
    if (::stat(name.constData(), &st) != 0)
        return false;
    timespec times[2] = {{0, UTIME_OMIT}, st.st_mtim};
    times[1].tv_sec -= seconds;
    return ::utimensat(AT_FDCWD, name.constData(), times, 0) == 0;
}

// The published picture, replaced whole as the capture cycle replaces it.
QString publish(const QTemporaryDir &dir, const QByteArray &bytes)
{
    const QString path = dir.filePath("vuestrellite.jpg");
    return AtomicFile::write(path, bytes).ok() ? path : QString();
}

} // namespace

// The published file is replaced by a new one each cycle, so the link goes on holding the
// picture it was made for.
void PictureArchiveTest::hardLinkKeepsTheOldPicture()
{
    QTemporaryDir work;
    const QString published = publish(work, "first picture");
    PictureArchive archive;
    const PictureArchive::Result kept
        = archive.keep(published, optionsFor(work.filePath("a")), Moment);
    QVERIFY2(kept.ok(), qPrintable(kept.error));
    QCOMPARE(kept.path, work.filePath("a/2026/03/07/090405.jpg"));
    QVERIFY(!kept.copied);
    QCOMPARE(inodeOf(kept.path), inodeOf(published));
    publish(work, "second picture");
    QCOMPARE(contentOf(kept.path), QByteArray("first picture"));
}

void PictureArchiveTest::copyOnAnotherFilesystem()
{
    QTemporaryDir work;
    QTemporaryDir elsewhere(QStringLiteral("/dev/shm/vuestrel-archive-XXXXXX"));
    if (!elsewhere.isValid() || deviceOf(elsewhere.path()) == deviceOf(work.path()))
        QSKIP("needs /dev/shm on a filesystem of its own");
    const QString published = publish(work, "a picture");
    const QDateTime written = QFileInfo(published).lastModified();
    PictureArchive archive;
    const PictureArchive::Result kept
        = archive.keep(published, optionsFor(elsewhere.path()), Moment);
    QVERIFY2(kept.ok(), qPrintable(kept.error));
    QVERIFY(kept.copied);
    QCOMPARE(contentOf(kept.path), QByteArray("a picture"));
    // Pictures are ordered by their time, which is the capture's and not the copy's.
    QCOMPARE(QFileInfo(kept.path).lastModified(), written);
    QCOMPARE(fixture::filesBelow(elsewhere.path()),
        QStringList({".vuestrel-archive-index", "2026/03/07/090405.jpg"}));
}

void PictureArchiveTest::sameSecondGetsNumbers_data()
{
    QTest::addColumn<bool>("copy");
    QTest::newRow("hard link") << false;
    QTest::newRow("copy") << true;
}

// Nothing already in the archive is ever replaced: the second and third capture of one
// second get numbers.
void PictureArchiveTest::sameSecondGetsNumbers()
{
    QFETCH(bool, copy);
    QTemporaryDir work;
    PictureArchive archive;
    if (copy)
        archive.setDisk([] {
            PictureArchive::Disk disk = PictureArchive().disk();
            disk.link = [](const QString &, const QString &) { return EXDEV; };
            return disk;
        }());
    QStringList paths;
    for (const char *content : {"one", "two", "three"}) {
        const PictureArchive::Result kept
            = archive.keep(publish(work, content), optionsFor(work.filePath("a")), Moment);
        QVERIFY2(kept.ok(), qPrintable(kept.error));
        QCOMPARE(kept.copied, copy);
        paths << QDir(work.filePath("a")).relativeFilePath(kept.path);
        QCOMPARE(contentOf(kept.path), QByteArray(content));
    }
    QCOMPARE(paths,
        QStringList(
            {"2026/03/07/090405.jpg", "2026/03/07/090405-1.jpg", "2026/03/07/090405-2.jpg"}));
    QCOMPARE(contentOf(work.filePath("a/2026/03/07/090405.jpg")), QByteArray("one"));
}

void PictureArchiveTest::refusedPlaces_data()
{
    QTest::addColumn<QString>("folder"); // relative to a fresh folder; "/" stays as it is
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("reason");
    QTest::newRow("pattern climbs out") << "a"
                                        << "../%H%M%S.jpg"
                                        << "outside the archive folder";
    QTest::newRow("absolute pattern") << "a"
                                      << "/tmp/%H%M%S.jpg"
                                      << "outside the archive folder";
    QTest::newRow("root as archive") << "/"
                                     << "%H%M%S.jpg"
                                     << "is not a full path";
    QTest::newRow("relative folder") << "rel"
                                     << "%H%M%S.jpg"
                                     << "is not a full path";
    QTest::newRow("folder is a file") << "published.jpg"
                                      << "%H%M%S.jpg"
                                      << "cannot create the folder";
}

// A refused pattern or folder writes nothing anywhere: the folder beside the archive holds
// the published picture only.
void PictureArchiveTest::refusedPlaces()
{
    QFETCH(QString, folder);
    QFETCH(QString, pattern);
    QFETCH(QString, reason);
    QTemporaryDir work;
    const QString published = publish(work, "x");
    QFile::copy(published, work.filePath("published.jpg"));
    ArchiveOptions o
        = optionsFor(folder == "/" || folder == "rel" ? folder : work.filePath(folder));
    o.pattern = pattern;
    const PictureArchive::Result kept = PictureArchive().keep(published, o, Moment);
    QVERIFY(!kept.ok());
    QVERIFY2(kept.error.startsWith("Image not archived: "), qPrintable(kept.error));
    QVERIFY2(kept.error.contains(reason), qPrintable(kept.error));
    QCOMPARE(fixture::filesBelow(work.path()), QStringList({"published.jpg", "vuestrellite.jpg"}));
}

// A folder inside the archive that links elsewhere is not written through.
void PictureArchiveTest::linkOutsideIsNotFollowed()
{
    QTemporaryDir work;
    QTemporaryDir outside;
    QDir().mkpath(work.filePath("a"));
    QVERIFY(QFile::link(outside.path(), work.filePath("a/2026")));
    const PictureArchive::Result kept
        = PictureArchive().keep(publish(work, "x"), optionsFor(work.filePath("a")), Moment);
    QVERIFY(!kept.ok());
    QVERIFY2(kept.error.contains("lies outside"), qPrintable(kept.error));
    QVERIFY(fixture::filesBelow(outside.path()).isEmpty());
    QVERIFY(QDir(outside.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
}

// The disk fills up half-way through the copy: no partial picture stays behind, and the
// next capture, with space again, is archived under the name the failed one would have had.
void PictureArchiveTest::fullDiskLeavesNoPartialFile()
{
    QTemporaryDir work;
    PictureArchive archive;
    PictureArchive::Disk full = archive.disk();
    full.link = [](const QString &, const QString &) { return EXDEV; };
    full.write = [](const QString &path, QByteArrayView bytes) {
        QFile f(path);
        if (f.open(QIODevice::WriteOnly))
            f.write(bytes.data(), bytes.size() / 2);
        return FileWriteResult::failure(path, QStringLiteral("No space left on device"));
    };
    archive.setDisk(full);
    const ArchiveOptions o = optionsFor(work.filePath("a"));
    const PictureArchive::Result failed = archive.keep(publish(work, "picture"), o, Moment);
    QVERIFY(!failed.ok());
    QVERIFY2(failed.error.contains("No space left on device"), qPrintable(failed.error));
    QVERIFY(fixture::filesBelow(work.filePath("a")).isEmpty());

    archive.setDisk(PictureArchive().disk());
    const PictureArchive::Result kept = archive.keep(publish(work, "picture"), o, Moment);
    QVERIFY2(kept.ok(), qPrintable(kept.error));
    QCOMPARE(kept.path, work.filePath("a/2026/03/07/090405.jpg"));
}

// The index counts what is archived; deleted, it is made again from the pictures there.
void PictureArchiveTest::indexFollowsTheArchive()
{
    QTemporaryDir work;
    const QString root = work.filePath("a");
    PictureArchive archive;
    for (int second = 0; second < 3; ++second)
        QVERIFY(
            archive.keep(publish(work, "12345"), optionsFor(root), Moment.addSecs(second)).ok());
    std::optional<ArchiveIndex> index = ArchiveIndex::read(root);
    QVERIFY(index);
    QCOMPARE(index->totalFiles(), 3);
    QCOMPARE(index->totalBytes(), 15);
    QCOMPARE(index->folders().size(), 1);
    QCOMPARE(index->folders().first().path, QStringLiteral("2026/03/07"));

    QVERIFY(QFile::remove(QDir(root).filePath(ArchiveIndex::fileName())));
    QVERIFY(archive.keep(publish(work, "12345"), optionsFor(root), Moment.addSecs(9)).ok());
    index = ArchiveIndex::read(root);
    QVERIFY(index);
    QCOMPARE(index->totalFiles(), 4);
    QCOMPARE(index->totalBytes(), 20);
}

void PictureArchiveTest::indexCatchesUp_data()
{
    QTest::addColumn<bool>("oneProcess");
    QTest::newRow("one process") << true;
    QTest::newRow("a process a picture") << false;
}

// The index cannot be written for four cycles (a root that is not writable for a while; a
// seam, as root may write anywhere). The pictures are archived all the same, and the
// archive keeps to its size throughout; once the index can be written it matches the
// folder again.
void PictureArchiveTest::indexCatchesUp()
{
    QFETCH(bool, oneProcess);
    QTemporaryDir work;
    const QString root = work.filePath("a");
    ArchiveOptions o = optionsFor(root);
    o.keepMegabytes = 1; // three pictures of 300000 bytes
    const QString index = QDir(root).filePath(ArchiveIndex::fileName());
    auto archive = std::make_unique<PictureArchive>();
    for (int cycle = 0; cycle < 8; ++cycle) {
        if (!oneProcess)
            archive = std::make_unique<PictureArchive>();
        const bool unwritable = cycle >= 2 && cycle < 6;
        PictureArchive::Disk disk = PictureArchive().disk();
        if (unwritable)
            disk.replace = [](const QString &path, QByteArrayView) {
                return FileWriteResult::failure(path, QStringLiteral("Permission denied"));
            };
        archive->setDisk(disk);
        const PictureArchive::Result kept = archive->keep(
            publish(work, QByteArray(300000, char('a' + cycle))), o, Moment.addSecs(60 * cycle));
        QVERIFY(QFileInfo::exists(kept.path));
        QCOMPARE(kept.error.startsWith("Cannot write the archive's index"), unwritable);
        qint64 bytes = 0;
        for (const QString &name : fixture::filesBelow(root))
            bytes += name.startsWith('.') ? 0 : QFileInfo(QDir(root).filePath(name)).size();
        QVERIFY2(bytes <= 1024 * 1024, qPrintable(QStringLiteral("cycle %1").arg(cycle)));
        // A minute passes before the next capture.
        QVERIFY(dateBack(index, 60));
        QVERIFY(dateBack(QFileInfo(kept.path).path(), 60));
    }
    const ArchiveIndex walked = ArchiveIndex::rebuild(root, ArchivePattern(o.pattern));
    QCOMPARE(ArchiveIndex::read(root)->totalFiles(), walked.totalFiles());
    QCOMPARE(ArchiveIndex::read(root)->totalBytes(), walked.totalBytes());
    QCOMPARE(walked.totalFiles(), 3);
}
