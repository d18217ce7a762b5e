/*
 * Checks how OnlineUpdate puts a file named Update in the place of the updater Patchwell and
 * starts it, using small files in temporary folders. Some tests hand it the starter of a
 * StarterSpy, which only notes the program and working folder; others use the default starter and
 * try a real process. run() takes the program's folder first and the folder of its files second,
 * and gives an empty Failure on success or a message otherwise. The tests then compare the
 * message, the noted starts and the files left in the folder.
 */
#include "OnlineUpdateTest.h"

#include "TestFiles.h"
#include "commands/OnlineUpdate.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

struct Start
{
    QString program;
    QString workingFolder;
};

// Remembers every start instead of running anything.
struct StarterSpy
{
    QList<Start> starts;
    bool succeed = true;

    // The lambda keeps a pointer to this spy, so the spy must outlive the OnlineUpdate and stay
    // where it is. It reads succeed only when called, so the flag may still be changed after
    // starter() was taken.
    OnlineUpdate::Starter starter()
    {
        return [this](const QString &program, const QString &folder) {
            starts << Start{program, folder};
            return succeed;
        };
    }
};

// A failing check here returns from this helper only; the calling test is marked as failed but
// goes on.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

using TestFiles::readAll;

// Sorted by name to compare with a fixed list. Folders count too; hidden files do not.
QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

void OnlineUpdateTest::handOver_data()
{
    QTest::addColumn<QByteArray>("updater"); // empty: no such file
    QTest::addColumn<QByteArray>("update");
    QTest::addColumn<bool>("succeeds");
    QTest::addColumn<QStringList>("after");
    QTest::addColumn<QByteArray>("startedBytes");

    QTest::newRow("no Update: updater started unchanged")
        << QByteArray("old") << QByteArray() << true << QStringList{"Patchwell"}
        << QByteArray("old");
    QTest::newRow("Update replaces the updater") << QByteArray("old") << QByteArray("new") << true
                                                 << QStringList{"Patchwell"} << QByteArray("new");
    // The old updater is deleted before Update takes its name, so with nothing to delete the run
    // stops early and Update stays.
    QTest::newRow("Update without updater: delete fails, Update kept")
        << QByteArray() << QByteArray("new") << false << QStringList{"Update"} << QByteArray();
}

void OnlineUpdateTest::handOver()
{
    QFETCH(QByteArray, updater);
    QFETCH(QByteArray, update);
    QFETCH(bool, succeeds);
    QFETCH(QStringList, after);
    QFETCH(QByteArray, startedBytes);
    QTemporaryDir dir;
    if (!updater.isEmpty())
        writeFile(dir.filePath("Patchwell"), updater);
    if (!update.isEmpty())
        writeFile(dir.filePath("Update"), update);
    StarterSpy spy;

    const OnlineUpdate::Failure failure = OnlineUpdate(spy.starter()).run(dir.path(), dir.path());

    QCOMPARE(!failure.has_value(), succeeds);
    QCOMPARE(entries(dir.path()), after);
    // After a failed delete the message names the updater's full path, nothing was started and
    // Update still has its bytes.
    if (!succeeds) {
        QVERIFY2(failure->contains(dir.filePath("Patchwell")), qPrintable(*failure));
        QVERIFY(spy.starts.isEmpty());
        QCOMPARE(readAll(dir.filePath("Update")), update);
        return;
    }
    QCOMPARE(spy.starts.size(), 1);
    QCOMPARE(spy.starts[0].program, dir.filePath("Patchwell"));
    QCOMPARE(spy.starts[0].workingFolder, dir.path());
    // The spy runs nothing, so the file still holds the bytes that a real start would have run.
    QCOMPARE(readAll(spy.starts[0].program), startedBytes);
}

// The replacement stays done although the start failed.
void OnlineUpdateTest::startFailureIsReported()
{
    QTemporaryDir dir;
    writeFile(dir.filePath("Patchwell"), "old");
    writeFile(dir.filePath("Update"), "new");
    StarterSpy spy;
    spy.succeed = false;

    const OnlineUpdate::Failure failure = OnlineUpdate(spy.starter()).run(dir.path(), dir.path());
    QVERIFY(failure);
    QVERIFY2(failure->contains("Cannot start"), qPrintable(*failure));
    QCOMPARE(spy.starts.size(), 1);
    QCOMPARE(entries(dir.path()), QStringList{"Patchwell"});
    QCOMPARE(readAll(dir.filePath("Patchwell")), QByteArray("new"));
}

// A folder name full of shell syntax reaches the updater as it is: nothing interprets it.
void OnlineUpdateTest::startsTheRealUpdaterWithoutShell()
{
    QTemporaryDir root;
    // In a shell the quote would open a string, the $( ) and backticks would run commands, and ;
    // and & would split the line.
    const QString folder = root.filePath("it's a $(touch pwned); `x` & y");
    QVERIFY(QDir().mkpath(folder));
    const QString updater = QDir(folder).filePath("Patchwell");
    // The script notes its number of arguments and then its working folder, one line each.
    writeFile(updater, "#!/bin/sh\necho \"$#\" > started.txt\npwd >> started.txt\n");
    // writeFile() gives no execute permission, without which the script could not be started.
    QVERIFY(QFile::setPermissions(updater, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));

    QVERIFY(!OnlineUpdate().run(folder, folder));
    const QString marker = QDir(folder).filePath("started.txt");
    // The updater runs on after run() has returned. Waiting for two line ends avoids reading the
    // file between the echo and the pwd.
    QTRY_VERIFY(readAll(marker).endsWith('\n') && readAll(marker).count('\n') == 2);
    // 0 means that no argument was passed; the second line is the folder name, unchanged.
    QCOMPARE(readAll(marker), "0\n" + folder.toUtf8() + '\n');
    // Nothing but the folder itself lies in the root, so its name created nothing beside it.
    QCOMPARE(entries(root.path()), QStringList{QDir(folder).dirName()});
}

void OnlineUpdateTest::missingUpdaterCannotStart()
{
    QTemporaryDir dir;
    const OnlineUpdate::Failure failure = OnlineUpdate().run(dir.path(), dir.path());
    QVERIFY(failure);
    QVERIFY2(failure->contains(dir.filePath("Patchwell")), qPrintable(*failure));
}

// An installed copy keeps its files in the user's data folder: nothing is started or
// renamed, and the reason says why an update cannot work there.
void OnlineUpdateTest::unwritableProgramFolderIsExplained()
{
    // No permission is taken away here: both folders can be written, and it is their being
    // different that must stop the run.
    QTemporaryDir program;
    QTemporaryDir files;
    writeFile(program.filePath("Patchwell"), "old");
    writeFile(program.filePath("Update"), "new");
    StarterSpy spy;

    const OnlineUpdate::Failure failure
        = OnlineUpdate(spy.starter()).run(program.path(), files.path());
    QVERIFY(failure);
    QVERIFY2(failure->contains(program.path()) && failure->contains("cannot be written"),
        qPrintable(*failure));
    QVERIFY(spy.starts.isEmpty());
    QCOMPARE(entries(program.path()), QStringList({"Patchwell", "Update"}));
}

// Only a copy laid out as installed (bin beside share/vuestrel-divo) is sent to the package
// manager; a build tree or a copied folder keeps the updater.
void OnlineUpdateTest::packagedCopyIsLeftToThePackageManager()
{
    QTemporaryDir prefix;
    const QString bin = prefix.filePath("bin");
    QVERIFY(QDir().mkpath(bin));
    // A folder called bin is not enough by itself; no note is given yet.
    QVERIFY(!OnlineUpdate::packageManagedNote(bin));

    QVERIFY(QDir().mkpath(prefix.filePath("share/vuestrel-divo")));
    // The same call now answers differently, so the layout has to be looked at on each call and
    // not remembered.
    const std::optional<QString> note = OnlineUpdate::packageManagedNote(bin);
    QVERIFY(note);
    QVERIFY2(note->contains("installed as a package") && note->contains("package manager"),
        qPrintable(*note));
}
