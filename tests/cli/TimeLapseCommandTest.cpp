/*
 * Builds one archive of generated pictures, runs the time-lapse executable on it with different
 * arguments, and checks the exit code, the two output streams and the video as ffprobe reads it.
 * The archive is filled once and shared by the tests, so a test must not change it; the frame
 * counts depend on exactly these pictures. Each test writes its video to a temporary folder of its
 * own. Only the progress bar is tested by a direct call.
 */
#include "TimeLapseCommandTest.h"

#include "ArchiveFixtures.h"
#include "TimeLapseCommand.h"
#include "TimeLapseFixtures.h"
#include "settings/SettingsFile.h"

#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

namespace {

// 300 pictures a minute apart from 6:00 end at 10:59, so the first batch stays within one day.
const QDateTime Start(QDate(2026, 3, 7), QTime(6, 0));

// 300 pictures of 160×120 from one day, a picture a minute, three of them damaged, and a
// few of another size.
QTemporaryDir &archive()
{
    // Static, so the pictures are made on the first call only and the folder lasts until the
    // program ends.
    static QTemporaryDir dir;
    static bool filled = false;
    if (!filled) {
        for (int i = 0; i < 300; ++i) {
            const QDateTime t = Start.addSecs(i * 60);
            // Damages pictures 50, 150 and 250. The larger ones are 7, 67, 127, 187 and 247, so
            // the two kinds don't overlap, and picture 0, which sets the video's size, is a sound
            // one of 160×120.
            if (i % 100 == 50)
                fixture::damagedPicture(dir.path(), t);
            else
                fixture::archivedPicture(
                    dir.path(), t, i % 60 == 7 ? QSize(320, 240) : QSize(160, 120), i);
        }
        for (int i = 0; i < 10; ++i)
            fixture::archivedPicture(
                dir.path(), Start.addDays(1).addSecs(i * 60), QSize(160, 120), i);
        filled = true;
    }
    return dir;
}

struct Run
{
    // Stays -1 when the command doesn't finish in time, a code that no test here expects.
    int exitCode = -1;
    QString out;
    QString err;
};

Run timelapse(const QStringList &arguments)
{
    QProcess p;
    p.start(QStringLiteral(TIMELAPSE_EXE), arguments);
    if (!p.waitForFinished(300000))
        return {};
    return {p.exitCode(), QString::fromLocal8Bit(p.readAllStandardOutput()),
        QString::fromLocal8Bit(p.readAllStandardError())};
}

} // namespace

void TimeLapseCommandTest::initTestCase()
{
    // A skip in initTestCase() skips the whole class, and coming first it saves making the
    // pictures.
    if (QStandardPaths::findExecutable("ffprobe").isEmpty())
        QSKIP("needs ffprobe (Debian package ffmpeg)");
    archive();
}

// The command takes its pattern and choices from [Archive]; another test's leave the
// pictures here unmatched.
void TimeLapseCommandTest::init()
{
    // The temporary QSettings writes its change to the file when it is destroyed at the end of
    // this statement, before a test starts the command.
    QSettings(SettingsFile::path(), QSettings::IniFormat).remove("Archive");
}

void TimeLapseCommandTest::videoOfTheArchive_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("codec");
    QTest::newRow("mp4") << "mp4"
                         << "h264";
    QTest::newRow("webm") << "webm"
                          << "vp9";
}

// Every picture of the first day but the damaged ones, at 24 frames a second, at the
// first picture's size; nothing on standard error, which is not a terminal here.
void TimeLapseCommandTest::videoOfTheArchive()
{
    QFETCH(QString, format);
    QFETCH(QString, codec);
    QTemporaryDir out;
    const QString video = out.filePath("day." + format);
    // The same day at both ends selects that whole day, so the range includes its last day: 300
    // pictures less 3 damaged give 297 frames.
    const Run r = timelapse({"--from", "2026-03-07", "--to", "2026-03-07", "--format", format,
        "--out", video, archive().path()});
    QCOMPARE(r.err, QString());
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.out, QStringLiteral("297 frames, 3 damaged pictures skipped: %1\n").arg(video));
    const QHash<QString, QString> probed = fixture::probe(video);
    QCOMPARE(probed.value("codec_name"), codec);
    QCOMPARE(probed.value("width"), QStringLiteral("160"));
    QCOMPARE(probed.value("height"), QStringLiteral("120"));
    QCOMPARE(probed.value("pix_fmt"), QStringLiteral("yuv420p"));
    QCOMPARE(probed.value("nb_read_frames"), QStringLiteral("297"));
    // 297 frames at 24 a second last 12.375 seconds; the tolerance is a little over one frame.
    QVERIFY2(qAbs(probed.value("duration").toDouble() - 297 / 24.0) < 0.05,
        qPrintable(probed.value("duration")));
}

void TimeLapseCommandTest::daysAndEveryNth()
{
    QTemporaryDir out;
    const QString video = out.filePath("v.mp4");
    // Without --from and --to both days count. Positions 0, 4, 8 up to 308 make 78 frames, 7.8
    // seconds at 10 a second. The damaged 50, 150 and 250 each leave 2 when divided by 4, so the
    // step passes over them.
    const Run r = timelapse({"--every", "4", "--fps", "10", "--out", video, archive().path()});
    QCOMPARE(r.exitCode, 0);
    // 310 pictures over both days, every fourth: 78, and none of them a damaged one.
    QCOMPARE(r.out.section(' ', 0, 3), QStringLiteral("78 frames, 0 damaged"));
    const QHash<QString, QString> probed = fixture::probe(video);
    QCOMPARE(probed.value("nb_read_frames"), QStringLiteral("78"));
    QVERIFY2(qAbs(probed.value("duration").toDouble() - 7.8) < 0.05,
        qPrintable(probed.value("duration")));
}

// Ctrl+C or SIGTERM stops the encoding; neither the video nor its temporary file stays.
void TimeLapseCommandTest::interruptedLeavesNoFile()
{
    QTemporaryDir out;
    QProcess p;
    p.start(QStringLiteral(TIMELAPSE_EXE),
        {"--format", "webm", "--out", out.filePath("v.webm"), archive().path()});
    QVERIFY(p.waitForStarted());
    // Waits for a first file, hidden ones included, so that the signal arrives once output has
    // begun and there is something to clean up.
    QTRY_VERIFY_WITH_TIMEOUT(
        !QDir(out.path()).entryList(QDir::Files | QDir::Hidden).isEmpty(), 60000);
    ::kill(pid_t(p.processId()), SIGTERM);
    QVERIFY(p.waitForFinished(60000));
    // 130 is the shell's number for Ctrl+C, 128 plus SIGINT's 2; the command gives it for SIGTERM
    // as well.
    QCOMPARE(p.exitCode(), 130);
    QCOMPARE(QDir(out.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
}

// Exit code 2 stands for arguments that are refused, 1 for valid ones that can't be carried out.
// ARCHIVE and OUT are replaced by real paths in the test.
void TimeLapseCommandTest::failures_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("reason");
    QTest::newRow("no --out") << QStringList{"ARCHIVE"} << 2 << "--out";
    QTest::newRow("bad format") << QStringList{"--format", "avi", "--out", "OUT", "ARCHIVE"} << 2
                                << "mp4 or webm";
    QTest::newRow("bad date") << QStringList{"--from", "7.3.2026", "--out", "OUT", "ARCHIVE"} << 2
                              << "YYYY-MM-DD";
    QTest::newRow("days the wrong way") << QStringList{"--from", "2026-03-08", "--to", "2026-03-07",
        "--out", "OUT", "ARCHIVE"} << 2 << "after";
    QTest::newRow("no pictures those days")
        << QStringList{"--from", "2025-01-01", "--to", "2025-01-31", "--out", "OUT", "ARCHIVE"} << 1
        << "No archived pictures";
    QTest::newRow("no archive") << QStringList{"--out", "OUT", "ARCHIVE/missing"} << 1
                                << "No archive folder";
    QTest::newRow("output folder missing")
        << QStringList{"--to", "2026-03-07", "--out", "OUT/missing/v.mp4", "ARCHIVE"} << 1
        << "missing/v.mp4";
}

// A failure is one line with the reason on standard error, and no file.
void TimeLapseCommandTest::failures()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, reason);
    QTemporaryDir out;
    // Replaces inside longer arguments too: ARCHIVE/missing becomes a folder that isn't in the
    // archive. Case counts, so the option --out is left alone.
    arguments.replaceInStrings("ARCHIVE", archive().path());
    arguments.replaceInStrings("OUT", out.filePath("v.mp4"));
    const Run r = timelapse(arguments);
    QCOMPARE(r.exitCode, exitCode);
    QVERIFY2(r.err.contains(reason), qPrintable(r.err));
    QCOMPARE(r.err.count(u'\n'), 1);
    // Lists folders and hidden entries too, so a folder created on the way to a failed video would
    // also show.
    QCOMPARE(QDir(out.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
        QStringList());
}

void TimeLapseCommandTest::progressBar()
{
    // Nothing done yet gives no speed to reckon with, so the time left reads 0:00.
    QCOMPARE(TimeLapseCommand::progressBar(0, 300, 0, 10),
        QStringLiteral("[          ] 0/300  0:00 left"));
    // 100 pictures in 30000 ms are 300 ms each, so the other 200 need 60 seconds. A third of 10
    // cells is 3.3, drawn as 3.
    QCOMPARE(TimeLapseCommand::progressBar(100, 300, 30000, 10),
        QStringLiteral("[###       ] 100/300  1:00 left"));
    QCOMPARE(TimeLapseCommand::progressBar(300, 300, 90000, 10),
        QStringLiteral("[##########] 300/300  0:00 left"));
}
