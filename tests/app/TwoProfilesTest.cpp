/*
 * Runs the capture command and the window at once against one FTP server, each under its own
 * profile, and proves from picture sizes and file paths that neither touches the other's files.
 * Small helpers build the upload settings, switch on archiving and measure pictures on disk. The
 * selected profile is process-wide state that decides which settings are reached, so Profile::use
 * comes before each reset, write or path lookup. The child process gets its profile as an
 * argument, so a later switch here does not disturb it.
 */
#include "TwoProfilesTest.h"

#include "FtpServerProcess.h"
#include "StoredSettings.h"
#include "WindowFixture.h"

#include "program/Profile.h"

#include <QDir>
#include <QDirIterator>
#include <QImageReader>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>

namespace {

const QMap<QString, QString> uploadingTo(
    const FtpServerProcess &server, const QString &file, QMap<QString, QString> values = {})
{
    // Inserting a whole map replaces keys already present, so the server's own values win over the
    // same keys in the caller's map.
    values.insert({{"Server", server.address()}, {"User", FtpServerProcess::user},
        {"Password", FtpServerProcess::password}, {"Folder", "/login/"}, {"ImageFile", file},
        {"EnableFTP", "1"}});
    return values;
}

void archiveInTheDefaultFolder()
{
    // The temporary QSettings is destroyed at the end of the statement, which flushes the value to
    // disk before a window or command reads it.
    QSettings(StoredSettings::path(), QSettings::IniFormat).setValue("Archive/Enabled", "1");
}

QSize sizeOf(const QString &path)
{
    // An unreadable file gives an invalid size, so a comparison with an expected size fails.
    return QImageReader(path).size();
}

// The sizes of the pictures in an archive folder, one entry per picture.
QList<QSize> archived(const QString &folder)
{
    QList<QSize> sizes;
    QDirIterator it(folder, {"*.jpg"}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        sizes << sizeOf(it.next());
    return sizes;
}

QString picturesFolder(const QString &name)
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::PicturesLocation)).filePath(name);
}

} // namespace

// "garden" runs as the command at 320x240, "door" as the window at the default 160x120; the
// sizes tell whose picture a file holds. Each writes, uploads and archives only its own, and
// the default profile's files stay untouched.
void TwoProfilesTest::windowAndCommandKeepToTheirOwnFiles()
{
    FtpServerProcess server;
    QVERIFY2(server.isRunning(), qPrintable(server.failure()));
    QTemporaryDir gardenFolder;
    QCOMPARE(Profile::use("garden"), QString());
    StoredSettings::reset();
    StoredSettings::write(
        uploadingTo(server, "garden.jpg", {{"iWidth", "320"}, {"iHeight", "240"}}));
    archiveInTheDefaultFolder();
    QProcess command;
    command.start(CAPTURE_EXE,
        {"--profile", "garden", "--device", "test", "--every", "1", "--dir", gardenFolder.path()});
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(server.login() + "/garden.jpg"), 30000);

    QCOMPARE(Profile::use("door"), QString());
    VideoEnvironment video("test");
    WindowFixture f(false, uploadingTo(server, "door.jpg"));
    archiveInTheDefaultFolder();
    f.window->Form_Load();
    QCOMPARE(f.window->windowTitle(), QString("Vuestrel-Divo (door)"));
    // Two cycles, so the door archive must later hold exactly two pictures.
    for (int i = 0; i < 2; ++i) {
        f.find<QPushButton>("cmdSend")->click();
        QVERIFY(f.waitForCycleEnd());
    }
    QCOMPARE(f.log().count("Captured image sent to server!"), 2);
    QCOMPARE(command.state(), QProcess::Running); // both at once, to the end
    command.terminate();
    QVERIFY(command.waitForFinished(10000));
    QCOMPARE(command.exitCode(), 0);

    QCOMPARE(QDir(server.login()).entryList(QDir::Files), QStringList({"door.jpg", "garden.jpg"}));
    QCOMPARE(sizeOf(server.login() + "/door.jpg"), QSize(160, 120));
    QCOMPARE(sizeOf(server.login() + "/garden.jpg"), QSize(320, 240));
    QCOMPARE(sizeOf(f.folder.filePath("profiles/door/door.jpg")), QSize(160, 120));
    QVERIFY(QFile::exists(f.folder.filePath("profiles/door/vuestrellite.htm")));
    QCOMPARE(sizeOf(gardenFolder.filePath("garden.jpg")), QSize(320, 240));
    QVERIFY(!QFile::exists(f.folder.filePath("door.jpg")));

    QCOMPARE(archived(picturesFolder("Vuestrel-Divo-door")), QList<QSize>(2, QSize(160, 120)));
    const QList<QSize> garden = archived(picturesFolder("Vuestrel-Divo-garden"));
    // The command's archive has no fixed count, as it captures on its own timer. Without this
    // check an empty list would pass the next comparison, which takes its length from the list
    // itself.
    QVERIFY(!garden.isEmpty());
    QCOMPARE(garden, QList<QSize>(garden.size(), QSize(320, 240)));
    QVERIFY(!QFileInfo::exists(picturesFolder("Vuestrel-Divo")));
    // Back to the default profile first, so that the path below is that profile's settings file.
    Profile::use(QString());
    QVERIFY(!QFileInfo::exists(StoredSettings::path()));

    f.window->close();
    for (const char *name : {"door", "garden"}) {
        Profile::use(name);
        StoredSettings::reset();
    }
    Profile::use(QString());
}
