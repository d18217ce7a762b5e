/*
 * Checks the two files UpdaterFiles::write() makes for the updater, Patchwell.dat and
 * vuestrellite.ver, byte by byte. write() takes the target folder first and the program's folder
 * second, and the size of vuestrellite in the second becomes the last number of the version line
 * in both files. Only that size matters, so the tests use files without meaningful content.
 * Failing calls are judged by their message and by the folder's entries before and after.
 */
#include "UpdaterFilesTest.h"

#include "TestFiles.h"
#include "commands/UpdaterFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

using TestFiles::readAll;

// Opening for writing empties an existing file first, then resize() sets the length without
// writing data. That keeps even the row of 5000000000 bytes quick where the file system stores
// holes.
void makeFile(const QString &path, qint64 size)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QVERIFY(file.resize(size));
}

QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

void UpdaterFilesTest::exactBytes_data()
{
    QTest::addColumn<qint64>("programSize");
    QTest::addColumn<QByteArray>("line");
    QTest::newRow("release program") << qint64(487424) << QByteArray("5.5.288.487424");
    QTest::newRow("empty program") << qint64(0) << QByteArray("5.5.288.0");
    // A size kept in 32 bits would wrap around and give 705032704 here.
    QTest::newRow("beyond 32 bits") << qint64(5000000000) << QByteArray("5.5.288.5000000000");
}

void UpdaterFilesTest::exactBytes()
{
    QFETCH(qint64, programSize);
    QFETCH(QByteArray, line);
    QTemporaryDir dir;
    makeFile(dir.filePath("vuestrellite"), programSize);

    const FileWriteResult result = UpdaterFiles::write(dir.path(), dir.path());
    QVERIFY2(result.ok(), qPrintable(result.error));

    const QByteArray data = readAll(dir.filePath("Patchwell.dat"));
    // The name stands twice, each time with CR LF; the version line ends the file without a line
    // break.
    QCOMPARE(data, "VuestrelDivo\r\nVuestrelDivo\r\n" + line);
    QCOMPARE(readAll(dir.filePath("vuestrellite.ver")), line);
    // The complete list also shows that no temporary file stayed behind.
    QCOMPARE(
        entries(dir.path()), QStringList({"Patchwell.dat", "vuestrellite", "vuestrellite.ver"}));
}

// An installed copy runs from a folder it cannot write; the files then go to the user's
// folder while the size is still that of the installed program.
void UpdaterFilesTest::installedCopyWritesBesideTheUser()
{
    QTemporaryDir program;
    QTemporaryDir user;
    makeFile(program.filePath("vuestrellite"), 1234);
    QVERIFY(UpdaterFiles::write(user.path(), program.path()).ok());
    QCOMPARE(readAll(user.filePath("vuestrellite.ver")), QByteArray("5.5.288.1234"));
    QCOMPARE(entries(program.path()), QStringList{"vuestrellite"});
}

void UpdaterFilesTest::rewrittenAtEveryCall()
{
    QTemporaryDir dir;
    makeFile(dir.filePath("Patchwell.dat"), 500); // longer than the new content
    makeFile(dir.filePath("vuestrellite"), 487424);
    QVERIFY(UpdaterFiles::write(dir.path(), dir.path()).ok());
    // Two name lines of 12 + 2 bytes and a version line of 14 make 42, so nothing of the old 500
    // bytes is left.
    QCOMPARE(readAll(dir.filePath("Patchwell.dat")).size(), 42);

    // A new size between two calls shows that write() measures the program each time.
    makeFile(dir.filePath("vuestrellite"), 99);
    QVERIFY(UpdaterFiles::write(dir.path(), dir.path()).ok());
    QCOMPARE(readAll(dir.filePath("Patchwell.dat")),
        QByteArray("VuestrelDivo\r\nVuestrelDivo\r\n5.5.288.99"));
    QCOMPARE(readAll(dir.filePath("vuestrellite.ver")), QByteArray("5.5.288.99"));
}

void UpdaterFilesTest::failures_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("named"); // what the message must name
    QTest::newRow("no program file") << ""
                                     << "vuestrellite";
    QTest::newRow("program file is a folder") << "program-folder"
                                              << "vuestrellite";
    QTest::newRow("target folder is a file") << "target-file"
                                             << "Patchwell.dat";
    QTest::newRow("target folder missing") << "target-missing"
                                           << "Patchwell.dat";
}

// Nothing half-written is left behind, and the message says which file and why.
void UpdaterFilesTest::failures()
{
    QFETCH(QString, setup);
    QFETCH(QString, named);
    QTemporaryDir dir;
    QString target = dir.path();
    // Without a setup there is no program file. The two target rows get a proper one, so that
    // their failure can only come from the target.
    if (setup == "program-folder")
        QVERIFY(QDir(dir.path()).mkdir("vuestrellite"));
    else if (setup != "")
        makeFile(dir.filePath("vuestrellite"), 10);
    if (setup == "target-file") {
        // The program file itself serves as the target "folder".
        target = dir.filePath("vuestrellite");
    } else if (setup == "target-missing") {
        target = dir.filePath("gone");
    }
    const QStringList before = entries(dir.path());

    const FileWriteResult result = UpdaterFiles::write(target, dir.path());
    QVERIFY(!result.ok());
    QVERIFY2(result.error.contains(named), qPrintable(result.error));
    // Compared with the state after the setup, so a partly written file would show as an extra
    // entry.
    QCOMPARE(entries(dir.path()), before);
}
