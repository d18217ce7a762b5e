#include "TimeLapseEncoderTest.h"

#include "ArchiveFixtures.h"
#include "TimeLapseFixtures.h"

#include "archive/ArchiveOptions.h"
#include "archive/TimeLapseEncoder.h"
#include "archive/TimeLapseSelection.h"

#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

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
