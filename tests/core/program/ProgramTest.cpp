#include "ProgramTest.h"

#include "program/CoreDumps.h"
#include "program/DateTimeText.h"
#include "program/ProgramData.h"
#include "program/StartupSequence.h"
#include "program/WorkingFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTest>

#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

void ProgramTest::generalDate_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QDateTime>("moment");
    QTest::addColumn<QString>("text");
    const QDate day(2005, 12, 14);
    QTest::newRow("en_US morning")
        << "en_US" << QDateTime(day, QTime(9, 46, 5)) << "12/14/2005 9:46:05 AM";
    QTest::newRow("de_DE evening")
        << "de_DE" << QDateTime(day, QTime(21, 7, 0)) << "14.12.2005 21:07:00";
    QTest::newRow("en_US midnight") << "en_US" << QDateTime(day, QTime(0, 0)) << "12/14/2005";
    QTest::newRow("within midnight's second")
        << "de_DE" << QDateTime(day, QTime(0, 0, 0, 400)) << "14.12.2005";
    QTest::newRow("one second past midnight")
        << "de_DE" << QDateTime(day, QTime(0, 0, 1)) << "14.12.2005 00:00:01";
}

// The long time format carries no time-zone name and the seconds are always there; the
// locale's short date keeps its order and separators but always shows four year digits.
void ProgramTest::generalDate()
{
    QFETCH(QString, locale);
    QFETCH(QDateTime, moment);
    QFETCH(QString, text);
    QCOMPARE(DateTimeText::generalDate(moment, QLocale(locale)), text);
    if (text.contains(u':')) // not midnight: the caption's text is the same
        QCOMPARE(DateTimeText::captionText(moment, QLocale(locale)), text);
    else if (locale == "en_US")
        QCOMPARE(DateTimeText::captionText(moment, QLocale(locale)), text + " 12:00:00 AM");
    QVERIFY(!DateTimeText::longTimeFormat(QLocale(locale)).contains(u't'));
}

void ProgramTest::startupRunsStepsInOrder()
{
    QStringList trace;
    auto record = [&](const QString &name) {
        return StartupSequence::Step{name, [&trace, name]() -> StartupSequence::Failure {
                                         trace << name;
                                         return std::nullopt;
                                     }};
    };
    const auto outcome = StartupSequence({record("a"), record("b"), record("c")}).run();
    QCOMPARE(trace, QStringList({"a", "b", "c"}));
    QVERIFY(!outcome.repeated);
    QVERIFY(outcome.problems.isEmpty());
}

void ProgramTest::startupRepeatsOnceAfterAFailure()
{
    QStringList trace;
    int bCalls = 0;
    const StartupSequence startup({
        {"a",
            [&]() -> StartupSequence::Failure {
                trace << "a";
                return std::nullopt;
            }},
        {"b",
            [&]() -> StartupSequence::Failure {
                trace << "b";
                return ++bCalls == 1 ? StartupSequence::Failure("busy") : std::nullopt;
            }},
        {"c",
            [&]() -> StartupSequence::Failure {
                trace << "c";
                return std::nullopt;
            }},
    });
    const auto outcome = startup.run();
    // The failing step is abandoned, the rest of the first pass does not run.
    QCOMPARE(trace, QStringList({"a", "b", "a", "b", "c"}));
    QVERIFY(outcome.repeated);
    QVERIFY(outcome.problems.isEmpty());
}

void ProgramTest::startupSkipsAStepThatFailsAgain()
{
    QStringList trace;
    const StartupSequence startup({
        {"files",
            [&]() -> StartupSequence::Failure {
                trace << "files";
                return QString("read-only");
            }},
        {"ready",
            [&]() -> StartupSequence::Failure {
                trace << "ready";
                return std::nullopt;
            }},
    });
    const auto outcome = startup.run();
    QCOMPARE(trace, QStringList({"files", "files", "ready"}));
    QCOMPARE(outcome.problems, QStringList({"files: read-only"}));
}

void ProgramTest::workingFolderIsTheProgramFolderWhenWritable()
{
    QTemporaryDir program;
    QCOMPARE(WorkingFolder::choose(program.path()), QDir(program.path()).absolutePath());
}

// A program folder that cannot take files (here: one that is not there at all, which
// root cannot write into either) sends the program's files to the user's data folder.
void ProgramTest::workingFolderFallsBackToUserData()
{
    const QString expected
        = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/Vuestrel-Divo";
    QTemporaryDir program;
    QCOMPARE(WorkingFolder::choose(program.path() + "/missing"), expected);
    QVERIFY(QFileInfo(expected).isDir());
}

void ProgramTest::defaultSoundsAreCopiedOnce()
{
    QTemporaryDir program;
    QTemporaryDir data;
    for (const char *name : {"/camera.wav", "/smile.wav"}) {
        QFile sound(program.path() + name);
        QVERIFY(sound.open(QIODevice::WriteOnly));
        sound.write(name);
    }
    QFile mine(data.path() + "/smile.wav");
    QVERIFY(mine.open(QIODevice::WriteOnly));
    mine.write("the user's own");
    mine.close();
    WorkingFolder::provideDefaults(program.path(), data.path());
    QFile camera(data.path() + "/camera.wav");
    QVERIFY(camera.open(QIODevice::ReadOnly));
    QCOMPARE(camera.readAll(), QByteArray("/camera.wav"));
    QVERIFY(mine.open(QIODevice::ReadOnly));
    QCOMPARE(mine.readAll(), QByteArray("the user's own"));
}

// An installed copy takes its sounds from <prefix>/share/vuestrel-divo and keeps its files in
// the user's data folder, even where its bin folder is writable (as it is for root): files
// left in /usr/bin would outlive the package. A build tree keeps both beside the executable.
void ProgramTest::installedCopyWritesOnlyToUserData()
{
    QTemporaryDir prefix;
    const QString bin = prefix.filePath("bin");
    const QString share = prefix.filePath("share/vuestrel-divo");
    QVERIFY(QDir().mkpath(bin) && QDir().mkpath(share));
    QCOMPARE(ProgramData::installed(bin), true);
    QCOMPARE(ProgramData::folder(bin), share);
    QCOMPARE(ProgramData::installed(share), false); // a build tree: data beside the programs
    QCOMPARE(ProgramData::folder(share), share);

    QFile sound(share + "/camera.wav");
    QVERIFY(sound.open(QIODevice::WriteOnly));
    sound.write("packaged shutter");
    sound.close();
    const QString data
        = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/Vuestrel-Divo";
    QFile::remove(data + "/camera.wav");

    QCOMPARE(WorkingFolder::choose(bin), data);
    QFile copied(data + "/camera.wav");
    QVERIFY(copied.open(QIODevice::ReadOnly));
    QCOMPARE(copied.readAll(), QByteArray("packaged shutter"));
    QCOMPARE(QDir(bin).isEmpty(), true);
}

void ProgramTest::coreDumpsForbiddenUnlessAllowed_data()
{
    QTest::addColumn<QByteArray>("allow"); // the variable's value; null: not set
    QTest::addColumn<int>("dumpable");
    QTest::newRow("not set") << QByteArray() << 0;
    QTest::newRow("asked for") << QByteArray("1") << 1;
    QTest::newRow("other value") << QByteArray("yes") << 0;
}

// In a child, as each program calls it first thing, so that the test process itself stays
// as it was.
void ProgramTest::coreDumpsForbiddenUnlessAllowed()
{
    QFETCH(QByteArray, allow);
    QFETCH(int, dumpable);
    QCOMPARE(::prctl(PR_GET_DUMPABLE), 1);
    const pid_t child = ::fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        if (allow.isNull())
            ::unsetenv(CoreDumps::AllowVariable);
        else
            ::setenv(CoreDumps::AllowVariable, allow.constData(), 1);
        CoreDumps::forbidUnlessAllowed();
        ::_exit(::prctl(PR_GET_DUMPABLE));
    }
    int status = 0;
    QCOMPARE(::waitpid(child, &status, 0), child);
    QVERIFY(WIFEXITED(status));
    QCOMPARE(WEXITSTATUS(status), dumpable);
}
