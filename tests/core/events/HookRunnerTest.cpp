/*
 * Checks HookRunner by letting it start real shell scripts and looking at what they wrote, at the
 * texts sent through statusLine and at the processes left over. setCommand() sets program,
 * arguments and time limit, and run() tells whether the program started; its end arrives later
 * through the event loop. The tests therefore attach a spy for the lines before run() and call
 * finish() afterwards. The scripts lie in m_dir, which the test functions share, so files of an
 * earlier function or row can still be there. The last test covers HookSettings alone.
 */
#include "HookRunnerTest.h"

#include "TestFiles.h"

#include "events/HookRunner.h"
#include "events/HookSettings.h"

#include <QFile>
#include <QSignalSpy>
#include <QTest>

#include <csignal>

namespace {

// Waits for the run under way to end and gives the lines it left.
QStringList finish(HookRunner &runner, QSignalSpy &lines, int timeoutMs = 20000)
{
    // The spy can be attached after run(), since the end is reported only while events are
    // handled. If the run has already ended, isRunning() is false and nothing is waited for.
    QSignalSpy ended(&runner, &HookRunner::runFinished);
    // A timeout comes back as a text, so it shows up in the caller's comparison.
    if (runner.isRunning() && !ended.wait(timeoutMs))
        return {"still running"};
    QStringList texts;
    for (const QList<QVariant> &line : lines)
        texts << line.at(0).toString();
    return texts;
}

// Signal 0 is not delivered; kill() only checks that the process is there. Zero and negative
// numbers are refused because kill() takes them for process groups.
bool processExists(qint64 pid)
{
    return pid > 0 && ::kill(pid_t(pid), 0) == 0;
}

} // namespace

// The picture, the time and the event reach the program as variables; arguments arrive one
// by one as given, spaces and shell characters untouched.
void HookRunnerTest::givesTheEventInItsEnvironment()
{
    const QString out = m_dir.filePath("env.txt");
    HookRunner runner("after capture", "capture");
    // The script writes one value per line into the file named by its third argument.
    runner.setCommand({TestFiles::writeScript(m_dir.filePath("env.sh"),
                           "printf '%s\\n' \"$VUESTREL_EVENT\" \"$VUESTREL_PICTURE\" "
                           "\"$VUESTREL_TIME\" \"$#\" \"$1\" \"$2\" >\"$3\""),
                          {"two words", "$(touch /tmp/never); `id`", out}},
        30);
    QSignalSpy lines(&runner, &HookRunner::statusLine);
    // An offset of 3600 s gives +01:00 in the text, whatever the time zone of the machine.
    const QDateTime time(QDate(2026, 12, 16), QTime(10, 15, 30), Qt::OffsetFromUTC, 3600);
    QVERIFY(runner.run("/pictures/door cam.jpg", time));
    // A program that ends well leaves no line.
    QCOMPARE(finish(runner, lines), QStringList());
    QFile written(out);
    QVERIFY(written.open(QIODevice::ReadOnly));
    // The 3 counts the arguments, and the empty last item comes from splitting after the final
    // line break.
    QCOMPARE(QString::fromUtf8(written.readAll()).split('\n'),
        QStringList({"capture", "/pictures/door cam.jpg", "2026-12-16T10:15:30+01:00", "3",
            "two words", "$(touch /tmp/never); `id`", ""}));
}

void HookRunnerTest::failuresAreReportedInOneLine_data()
{
    QTest::addColumn<QString>("program"); // a script's body, or a path that is not one
    QTest::addColumn<bool>("executable");
    QTest::addColumn<QString>("line");
    // The test fills %1 with the program's path, which is known only there.
    const QString who = "The program after upload (%1)";
    QTest::newRow("status and first error line")
        << "echo 'no route to the lamp' >&2; echo 'second line' >&2; exit 3" << true
        << who + " ended with status 3: no route to the lamp";
    QTest::newRow("status, nothing said") << "exit 1" << true << who + " ended with status 1";
    // $$ is the script's own process number, so the program itself is killed and has no status to
    // report.
    QTest::newRow("killed by a signal") << "kill -9 $$" << true << who + " was ended by a signal";
    // 16 MiB on one line: the line is cut, and the memory never holds the rest.
    QTest::newRow("megabytes of errors")
        << "head -c 16777216 /dev/zero | tr '\\0' x >&2; exit 2" << true
        << who + " ended with status 2: " + QString(HookRunner::LongestErrorLine, 'x');
    QTest::newRow("not executable")
        << "exit 0" << false << who + " could not be started: execve: Permission denied";
    QTest::newRow("does not exist")
        << "/nonexistent/hook" << true
        << who + " could not be started: execve: No such file or directory";
}

void HookRunnerTest::failuresAreReportedInOneLine()
{
    QFETCH(QString, program);
    QFETCH(bool, executable);
    QFETCH(QString, line);
    // A path beginning with / is used as it is; other texts become the body of a script.
    if (!program.startsWith('/'))
        program = TestFiles::writeScript(m_dir.filePath("fails.sh"), program.toUtf8(), executable);
    HookRunner runner("after upload", "upload");
    // The limit of 30 s is longer than the 20 s finish() waits, so a hanging program is seen as
    // "still running" and not as a time limit.
    runner.setCommand({program, {}}, 30);
    QSignalSpy lines(&runner, &HookRunner::statusLine);
    const bool started = runner.run("/p.jpg", QDateTime::currentDateTime());
    // A program that cannot be started makes run() return false; the other failures come after a
    // successful start.
    QCOMPARE(started, !line.contains("could not be started"));
    QCOMPARE(finish(runner, lines), QStringList{line.arg(program)});
    QVERIFY(!runner.isRunning());
}

void HookRunnerTest::timeLimitEndsTheWholeGroup_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::newRow("ends on SIGTERM") << QByteArray("sleep 600 & echo $! >\"$1\"; wait");
    // A signal ignored with trap '' stays ignored in the programs the shell starts, so the sleep
    // ignores SIGTERM too. The loop goes back to waiting if wait returns.
    QTest::newRow("ignores SIGTERM")
        << QByteArray("trap '' TERM; sleep 600 & echo $! >\"$1\"; while :; do wait; done");
}

// A program that outlives its limit is stopped with what it started; one that ignores
// SIGTERM is killed after the grace period.
void HookRunnerTest::timeLimitEndsTheWholeGroup()
{
    QFETCH(QByteArray, body);
    const QString pidFile = m_dir.filePath("child.pid");
    // The number left by the previous row would otherwise be taken for the new child.
    QFile::remove(pidFile);
    HookRunner runner("on motion", "motion");
    runner.setCommand({TestFiles::writeScript(m_dir.filePath("slow.sh"), body), {pidFile}}, 1);
    QSignalSpy lines(&runner, &HookRunner::statusLine);
    QVERIFY(runner.run("/p.jpg", QDateTime::currentDateTime()));
    // The shell creates the file before echo fills it, so its existence alone is not enough.
    QTRY_VERIFY(QFile::exists(pidFile) && QFileInfo(pidFile).size() > 0);
    QFile file(pidFile);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const qint64 child = file.readAll().trimmed().toLongLong();
    QVERIFY(processExists(child));
    // Allows for the limit of 1 s, the whole grace period and 10 s to spare.
    QCOMPARE(finish(runner, lines, 1000 + HookRunner::GraceMs + 10000),
        QStringList{QString("The program on motion (%1) was stopped after its time limit of 1 s")
                        .arg(m_dir.filePath("slow.sh"))});
    QTRY_VERIFY(!processExists(child)); // reaped by init once killed
}

// An event that comes while the last run is still going does not start a second one.
void HookRunnerTest::oneRunAtATime()
{
    const QString count = m_dir.filePath("count.txt");
    // The script appends, so old lines would spoil the count.
    QFile::remove(count);
    const QString release = m_dir.filePath("release");
    HookRunner runner("after capture", "capture");
    // The script notes its start and then waits for the release file, so the test decides when the
    // run ends.
    runner.setCommand({TestFiles::writeScript(m_dir.filePath("once.sh"),
                           "echo run >>\"$1\"; while [ ! -e \"$2\" ]; do sleep 0.05; done"),
                          {count, release}},
        30);
    QSignalSpy lines(&runner, &HookRunner::statusLine);
    QVERIFY(runner.run("/a.jpg", QDateTime::currentDateTime()));
    QVERIFY(!runner.run("/b.jpg", QDateTime::currentDateTime()));
    // The refusal is reported within run() itself, before events are handled.
    QCOMPARE(lines.size(), 1);
    QCOMPARE(lines.at(0).at(0).toString(),
        QString("The program after capture (%1) is still running: not started again for this "
                "event")
            .arg(m_dir.filePath("once.sh")));
    // Opening creates the empty file, and the temporary QFile closes it at once.
    QFile(release).open(QIODevice::WriteOnly);
    // finish() gives all lines since the spy was attached; still one, so the normal end added
    // none.
    QCOMPARE(finish(runner, lines).size(), 1);
    // The release file is still there, so this run ends by itself.
    QVERIFY(runner.run("/c.jpg", QDateTime::currentDateTime())); // free again
    QCOMPARE(finish(runner, lines).size(), 1);
    QFile file(count);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Two starts for three events: the refused one never reached the script.
    QCOMPARE(file.readAll(), QByteArray("run\nrun\n"));
}

void HookRunnerTest::settingsKeepArgumentsAsTheyAre()
{
    HookOptions options;
    // Blanks, quotes, a percent sign and an empty argument must come back unchanged and in order.
    options.afterCapture = {"/usr/bin/mosquitto_pub", {"-t", "a b", "", "say \"hi\"", "%s"}};
    options.onMotion = {"notify", {}};
    options.timeLimitSeconds = 90;
    QVERIFY(HookSettings::write(options));
    QCOMPARE(HookSettings::read(), options);
    // Both kinds of line end separate arguments, and the empty lines at the end add none.
    QCOMPARE(HookSettings::argumentsFromLines("one\r\ntwo\n\n"), QStringList({"one", "two"}));
}
