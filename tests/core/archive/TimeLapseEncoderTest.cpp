#include "TimeLapseEncoderTest.h"

#include "ArchiveFixtures.h"
#include "TimeLapseFixtures.h"

#include "archive/ArchiveOptions.h"
#include "archive/ArchivePattern.h"
#include "archive/TimeLapseEncoder.h"
#include "archive/TimeLapseSelection.h"
#include "files/PartFile.h"

#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <new>
#include <sys/wait.h>
#include <unistd.h>

namespace {
const QDateTime Start(QDate(2026, 3, 7), QTime(9, 0));
}

void TimeLapseEncoderTest::initTestCase()
{
    if (QStandardPaths::findExecutable("ffprobe").isEmpty())
        QSKIP("needs ffprobe and ffmpeg (Debian package ffmpeg)");
}

void TimeLapseEncoderTest::looksLikeTheFfmpegCommand_data()
{
    QTest::addColumn<QString>("layout");
    for (const char *layout : {"yuvj420p", "yuvj422p", "yuvj444p", "gray"})
        QTest::newRow(layout) << QString::fromLatin1(layout);
}

// From the same pictures, our video and the ffmpeg command's say the same about their
// colours and show the same levels: JPEG's full range turned into video's limited one,
// whichever way the pictures store their colour. Left in full range, the levels would
// differ by about 8 on average.
void TimeLapseEncoderTest::looksLikeTheFfmpegCommand()
{
    QFETCH(QString, layout);
    QTemporaryDir dir;
    const QStringList pictures = fixture::testPictures(dir.filePath("in"), layout, 6);
    QCOMPARE(pictures.size(), 6);
    std::atomic<bool> cancel = false;
    const TimeLapseEncoder::Result r
        = TimeLapseEncoder().encode({pictures, dir.filePath("ours.mp4"), "mp4", 24}, cancel);
    QVERIFY2(r.ok(), qPrintable(r.error));
    QVERIFY(fixture::ffmpegTimeLapse(dir.filePath("in"), dir.filePath("theirs.mp4")));
    const auto ours = fixture::probe(dir.filePath("ours.mp4"));
    const auto theirs = fixture::probe(dir.filePath("theirs.mp4"));
    for (const char *key : {"pix_fmt", "color_range", "color_space", "width", "height"})
        QCOMPARE(ours.value(key), theirs.value(key));
    const QByteArray a = fixture::rawFirstFrame(dir.filePath("ours.mp4"));
    const QByteArray b = fixture::rawFirstFrame(dir.filePath("theirs.mp4"));
    const int luma = 160 * 120, chroma = luma / 4;
    QCOMPARE(a.size(), luma + 2 * chroma);
    QCOMPARE(b.size(), a.size());
    for (auto [name, from, size] : {std::tuple{"Y", 0, luma}, std::tuple{"U", luma, chroma},
             std::tuple{"V", luma + chroma, chroma}}) {
        qint64 difference = 0;
        for (int i = from; i < from + size; ++i)
            difference += std::abs(int(quint8(a[i])) - int(quint8(b[i])));
        const double mean = double(difference) / size;
        QVERIFY2(mean < 1.5,
            qPrintable(QStringLiteral("%1 differs by %2 on average").arg(name).arg(mean)));
    }
}

// The first picture sets the size; a wider one is fitted in with bars above and below, a
// damaged one is skipped and counted.
void TimeLapseEncoderTest::otherSizesAreLetterboxed()
{
    QTemporaryDir dir;
    QStringList pictures;
    for (int i = 0; i < 6; ++i)
        pictures << fixture::archivedPicture(dir.path(), Start.addSecs(i), QSize(160, 120), i);
    pictures << fixture::damagedPicture(dir.path(), Start.addSecs(6));
    pictures << fixture::archivedPicture(dir.path(), Start.addSecs(7), QSize(320, 120), 7);
    std::atomic<bool> cancel = false;
    QList<qint64> reported;
    const TimeLapseEncoder::Result r
        = TimeLapseEncoder().encode({pictures, dir.filePath("out.mp4"), "mp4", 24}, cancel,
            [&](const TimeLapseEncoder::Progress &p) { reported << p.done * 100 + p.total; });
    QVERIFY2(r.ok(), qPrintable(r.error));
    QCOMPARE(r.frames, 7);
    QCOMPARE(r.skipped, 1);
    QCOMPARE(reported, QList<qint64>({108, 208, 308, 408, 508, 608, 708, 808}));
    const QImage last = fixture::frameOf(dir.filePath("out.mp4"), 6, dir.path());
    QCOMPARE(last.size(), QSize(160, 120));
    QVERIFY(qGray(last.pixel(80, 10)) < 30); // the bar above: 160×60 in the middle
    QVERIFY(qGray(last.pixel(80, 110)) < 30);
    QVERIFY(qGray(last.pixel(10, 60)) > 200); // the picture's white quarter, now 40 wide
    QVERIFY(qGray(last.pixel(80, 60)) > 60);
}

// Cancelled half-way, the run leaves neither a video nor its temporary file, and an
// earlier video of that name is left as it was.
void TimeLapseEncoderTest::cancelLeavesNoFile()
{
    QTemporaryDir dir;
    QStringList pictures;
    for (int i = 0; i < 40; ++i)
        pictures << fixture::archivedPicture(dir.path(), Start.addSecs(i), QSize(160, 120), i);
    const QString out = dir.filePath("out.webm");
    QFile earlier(out);
    QVERIFY(earlier.open(QIODevice::WriteOnly));
    earlier.write("an earlier video");
    earlier.close();
    std::atomic<bool> cancel = false;
    const TimeLapseEncoder::Result r = TimeLapseEncoder().encode({pictures, out, "webm", 24},
        cancel, [&](const TimeLapseEncoder::Progress &p) { cancel = p.done == 20; });
    QVERIFY(r.cancelled);
    QVERIFY(!r.ok());
    QCOMPARE(r.frames, 20);
    QCOMPARE(fixture::readFile(out), QByteArray("an earlier video"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList({"out.webm"}));
}

void TimeLapseEncoderTest::nothingReadableIsAFailure()
{
    QTemporaryDir dir;
    std::atomic<bool> cancel = false;
    const TimeLapseEncoder::Result r = TimeLapseEncoder().encode(
        {{fixture::damagedPicture(dir.path(), Start), dir.filePath("missing.jpg")},
            dir.filePath("out.mp4"), "mp4", 24},
        cancel);
    QCOMPARE(r.error, QStringLiteral("None of the 2 pictures could be read"));
    QCOMPARE(r.skipped, 2);
    QVERIFY(!QFileInfo::exists(dir.filePath("out.mp4")));
}

void TimeLapseEncoderTest::forgedSizeIsSkipped_data()
{
    QTest::addColumn<int>("at");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("forged"); // a header claiming the size, or a real picture of it
    // First, it would set the video's size; later, it would be decoded to be scaled.
    QTest::newRow("forged 40000×40000, first") << 0 << QSize(40000, 40000) << true;
    QTest::newRow("forged 65535×300, among others") << 3 << QSize(65535, 300) << true;
    QTest::newRow("9000×120, among others") << 3 << QSize(9000, 120) << false;
    QTest::newRow("4000×3200, among others") << 3 << QSize(4000, 3200) << false;
}

// A picture larger than the encoder takes is skipped and counted from its header alone;
// the others make the video at their own size.
void TimeLapseEncoderTest::forgedSizeIsSkipped()
{
    QFETCH(int, at);
    QFETCH(QSize, size);
    QFETCH(bool, forged);
    QTemporaryDir dir;
    QStringList pictures;
    for (int i = 0; i < 6; ++i) {
        const QDateTime t = Start.addSecs(i);
        if (i == at)
            pictures << (forged ? fixture::forgedPicture(dir.path(), t, size)
                                : fixture::archivedPicture(dir.path(), t, size, i));
        else
            pictures << fixture::archivedPicture(dir.path(), t, QSize(160, 120), i);
    }
    QVERIFY(!pictures.contains(QString()));
    std::atomic<bool> cancel = false;
    const TimeLapseEncoder::Result r
        = TimeLapseEncoder().encode({pictures, dir.filePath("out.mp4"), "mp4", 24}, cancel);
    QVERIFY2(r.ok(), qPrintable(r.error));
    QCOMPARE(r.skipped, 1);
    QCOMPARE(r.frames, 5);
    const auto probed = fixture::probe(dir.filePath("out.mp4"));
    QCOMPARE(probed.value("width"), QStringLiteral("160"));
    QCOMPARE(probed.value("height"), QStringLiteral("120"));
}

void TimeLapseEncoderTest::outOfMemoryLeavesNoFile_data()
{
    QTest::addColumn<bool>("whileReading");
    QTest::newRow("while reading a picture") << true;
    QTest::newRow("while encoding") << false;
}

// Memory that runs out in the middle of a run, on the thread that reads the pictures or on
// the one that encodes, ends the run with a reason: the process lives on (the window runs
// the encoder in its own), and neither a temporary file nor a partial video stays.
void TimeLapseEncoderTest::outOfMemoryLeavesNoFile()
{
    QFETCH(bool, whileReading);
    QTemporaryDir dir;
    QStringList pictures;
    for (int i = 0; i < 12; ++i)
        pictures << fixture::archivedPicture(dir.path(), Start.addSecs(i), QSize(160, 120), i);
    QVERIFY(QDir().mkpath(dir.filePath("out")));
    const QString out = dir.filePath("out/v.mp4");
    TimeLapseEncoder encoder;
    std::atomic<int> read = 0;
    encoder.setReader([&](const QString &path) {
        if (whileReading && ++read == 8)
            throw std::bad_alloc();
        return fixture::readFile(path);
    });
    std::atomic<bool> cancel = false;
    const TimeLapseEncoder::Result r
        = encoder.encode({pictures, out, "mp4", 24}, cancel, [&](const auto &p) {
              QVERIFY(QFileInfo::exists(PartFile::pathFor(out)));
              if (!whileReading && p.done == 6)
                  throw std::bad_alloc();
          });
    QVERIFY(!r.ok());
    QVERIFY2(r.error.startsWith("Not enough memory"), qPrintable(r.error));
    QCOMPARE(QDir(dir.filePath("out")).entryList(QDir::Files | QDir::Hidden), QStringList());
}

// A run killed before it could clean up left its temporary file; the next run into that
// folder removes it, and only it: a live run's file and the look-alikes stay.
void TimeLapseEncoderTest::staleTemporariesAreSwept()
{
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    QVERIFY(child > 0);
    QCOMPARE(::waitpid(child, nullptr, 0), child);
    const QString dead = QString::number(child);
    const QString alive = QString::number(::getpid());
    QTemporaryDir dir;
    const QStringList stale{".v.mp4." + dead + ".part", ".older one.webm." + dead + ".part"};
    const QStringList kept{".v.mp4." + alive + ".part", "v.mp4." + dead + ".part",
        ".v.mp4." + dead + ".part.bak", ".v.mp4." + dead + "x.part", ".v.mp4.0.part",
        ".notes.txt." + dead + ".part", ".mp4." + dead + ".part", ".link.mp4." + dead + ".part",
        "v.mp4"};
    for (const QString &name : stale + kept) {
        if (!name.startsWith(".link"))
            QVERIFY(fixture::picture(dir.filePath(name), 10, Start));
    }
    QVERIFY(QFile::link(dir.filePath("v.mp4"), dir.filePath(".link.mp4." + dead + ".part")));
    QVERIFY(QDir().mkpath(dir.filePath(".folder.mp4." + dead + ".part")));
    QVERIFY(QDir().mkpath(dir.filePath("sub")));
    QVERIFY(fixture::picture(dir.filePath("sub/.v.mp4." + dead + ".part"), 10, Start));
    std::atomic<bool> cancel = false;
    const TimeLapseEncoder::Result r = TimeLapseEncoder().encode(
        {{fixture::archivedPicture(dir.filePath("in"), Start, QSize(16, 16), 0)},
            dir.filePath("new.mp4"), "mp4", 24},
        cancel);
    QVERIFY2(r.ok(), qPrintable(r.error));
    QStringList expected = kept + QStringList{"new.mp4"};
    QStringList left = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System);
    expected.sort();
    left.sort();
    QCOMPARE(left.join(u'|'), expected.join(u'|'));
    QVERIFY(QFileInfo(dir.filePath(".folder.mp4." + dead + ".part")).isDir());
    QVERIFY(QFileInfo::exists(dir.filePath("sub/.v.mp4." + dead + ".part")));
}

// Days are chosen by the pictures' times; every Nth counts from the first chosen.
void TimeLapseEncoderTest::selectsDaysAndEveryNth()
{
    QTemporaryDir dir;
    for (int day = 0; day < 3; ++day) {
        for (int i = 0; i < 5; ++i)
            fixture::archivedPicture(
                dir.path(), Start.addDays(day).addSecs(i * 60), QSize(16, 16), i);
    }
    QVERIFY(fixture::picture(dir.filePath("2026/03/08/holiday.jpg"), 10, Start.addDays(1)));
    const QString pattern = ArchiveOptions::defaultPattern();
    const QDateTime from(QDate(2026, 3, 8), QTime(0, 0));
    const QStringList day
        = TimeLapseSelection::pictures(dir.path(), pattern, from, from.addDays(1));
    QCOMPARE(day.size(), 5);
    QVERIFY(day.first().endsWith("2026/03/08/090000.jpg"));
    QVERIFY(day.last().endsWith("2026/03/08/090400.jpg"));
    const QStringList every2
        = TimeLapseSelection::pictures(dir.path(), pattern, from.addDays(-1), from.addDays(2), 2);
    QCOMPARE(every2.size(), 8);
    QVERIFY(every2.at(1).endsWith("2026/03/07/090200.jpg"));
    QVERIFY(every2.at(3).endsWith("2026/03/08/090100.jpg"));
}

// Pictures of one second that share their time, as a disk that keeps times to the second
// has them, play in the order they were taken.
void TimeLapseEncoderTest::sameTimeInTheOrderTaken()
{
    QTemporaryDir dir;
    const QString pattern = ArchiveOptions::defaultPattern();
    const QString first = ArchivePattern(pattern).expand(Start).path;
    QStringList expected;
    for (int n = 0; n < 12; ++n) {
        expected << dir.filePath(ArchivePattern::numbered(first, n));
        QVERIFY(fixture::picture(expected.last(), 10, Start));
    }
    QCOMPARE(TimeLapseSelection::pictures(dir.path(), pattern, Start, Start.addSecs(1)), expected);
}
