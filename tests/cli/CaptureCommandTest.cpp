#include "CaptureCommandTest.h"

#include "CameraServerProcess.h"
#include "FtpServerProcess.h"
#include "settings/CredentialStore.h"
#include "settings/SettingsFile.h"

#include "CaptureCommandRun.h"
#include "StoredFixtures.h"

#include "capture/CaptionSettings.h"
#include "capture/CaptureCycle.h"
#include "capture/StoredCaptureSettings.h"
#include "motion/MotionSettings.h"
#include "settings/SettingsStore.h"
#include "video/BuiltInPictures.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/stat.h>

#include <memory>

namespace {

using namespace captureCommandRun;

// The shared libraries a run loaded, as the dynamic loader reports them.
class LoaderLog
{
public:
    QProcessEnvironment environment() const
    {
        QProcessEnvironment env;
        env.insert(QStringLiteral("LD_DEBUG"), QStringLiteral("libs"));
        env.insert(QStringLiteral("LD_DEBUG_OUTPUT"), m_folder.filePath(QStringLiteral("ld")));
        return env;
    }
    bool loaded(const QString &library) const
    {
        for (const QFileInfo &file : QDir(m_folder.path()).entryInfoList(QDir::Files)) {
            if (fixture::readAll(file.filePath()).contains(library.toUtf8()))
                return true;
        }
        return false;
    }

private:
    QTemporaryDir m_folder;
};

const QStringList NoVideoCycle{"No video. Default image applied", "Image saved to file.",
    "Single image HTML file saved locally"};

QTemporaryDir *s_out = nullptr; // a fresh output folder for each test

QString outPath(const QString &name)
{
    return s_out->filePath(name);
}

} // namespace

void CaptureCommandTest::init()
{
    static std::unique_ptr<QTemporaryDir> out;
    out = std::make_unique<QTemporaryDir>();
    s_out = out.get();
    fixture::storeSettings({});
}

void CaptureCommandTest::defaultsWithoutDevice()
{
    const Result r = capture({"--device", "none", "--dir", s_out->path(), "--no-upload"}, "test");

    QCOMPARE(r.err, QStringList());
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.out.mid(0, 3), NoVideoCycle);
    QCOMPARE(r.out.size(), 4);
    QVERIFY2(r.out.at(3).contains(outPath("vuestrellite.jpg"))
            && r.out.at(3).contains(outPath("vuestrellite.htm")),
        qPrintable(r.out.at(3)));
    const QByteArray page = fixture::readAll(outPath("vuestrellite.htm"));
    QCOMPARE(page.size(), 168);
    QCOMPARE(page, fixture::defaultPage());

    // The no-video picture under the default captions: a red 2-pixel frame and, split, a
    // yellow band at the top and at the bottom; the picture's own near-white in between.
    const QImage jpeg = fixture::decoded(outPath("vuestrellite.jpg"));
    QCOMPARE(jpeg.size(), QSize(160, 120));
    QVERIFY(fixture::near(jpeg.pixel(0, 60), QColor(255, 0, 0)));
    QVERIFY(fixture::near(jpeg.pixel(4, 3), QColor(255, 255, 0)));
    QVERIFY(fixture::near(jpeg.pixel(4, 116), QColor(255, 255, 0)));
    QVERIFY(fixture::near(jpeg.pixel(6, 60), QColor(253, 253, 253)));
}

void CaptureCommandTest::sameAsComposedInProcess_data()
{
    QTest::addColumn<fixture::Stored>("stored");
    QTest::newRow("defaults") << fixture::Stored{};
    QTest::newRow("one band, left, transparent, wide frame, 14 pt bold italic")
        << fixture::Stored{{"Split", "0"}, {"Centered", "0"}, {"Transparent", "1"},
               {"FramesIndex", "5"}, {"FontSizeIndex", "8"}, {"Italic", "1"},
               {"FGColor", "16711680"}, {"FrameColor", "65280"}, {"Title", "Garden <cam>"}};
    QTest::newRow("bottom line only, not reversed, no frame") << fixture::Stored{
        {"TopOption", "0"}, {"Reverse", "0"}, {"FrameOption", "0"}, {"BGColor", "8421504"}};
    QTest::newRow("captions off") << fixture::Stored{{"EnableCaption", "0"}};
    QTest::newRow("unreadable values keep the design state")
        << fixture::Stored{{"FGColor", "x"}, {"BGColor", "-1"}, {"FontSizeIndex", "99"},
               {"SelectedFontName", "No Such Font"}, {"Bold", "3"}};
}

// The command and the core classes that the window uses give the same picture for the
// same settings. The caption carries the time, so the picture is composed for each
// second the command may have read the clock in.
void CaptureCommandTest::sameAsComposedInProcess()
{
    QFETCH(fixture::Stored, stored);
    fixture::storeSettings(stored);
    const QDateTime before = QDateTime::currentDateTime();
    const Result r = capture({"--device", "none", "--dir", s_out->path(), "--no-upload"});
    const QDateTime after = QDateTime::currentDateTime();
    QCOMPARE(r.exitCode, 0);
    const QImage fromCommand = fixture::decoded(outPath("vuestrellite.jpg"));

    QTemporaryDir here;
    CaptureCycle cycle(here.path());
    const CaptureOptions settings = StoredCaptureSettings::read();
    bool same = false;
    for (QDateTime t = before.addSecs(-1); t <= after.addSecs(1) && !same; t = t.addSecs(1)) {
        const CaptureCycle::Outcome out
            = cycle.run(settings, BuiltInPictures::imgNoVideoSource(), true, t);
        QVERIFY2(out.ok(), qPrintable(out.error));
        same = fixture::decoded(out.imagePath) == fromCommand;
    }
    QVERIFY(same);
}

// The command draws the settings group "Caption" as the window does: the edge, the band's
// opacity, the second line and the date in the user's pattern (one without fields here, so
// that the clock does not matter).
void CaptureCommandTest::captionGroupReachesThePicture()
{
    CaptionExtras extras;
    extras.edge = CaptionExtras::TextEdge::Outline;
    extras.edgeColor = Qt::blue;
    extras.bandOpacity = 50;
    extras.dateTimeFormat = "'Opening day'";
    extras.secondLine = "Harbour, 12 °C";
    QVERIFY(CaptionSettings::write(extras));
    const Result r = capture({"--device", "none", "--dir", s_out->path(), "--no-upload"});
    QSettings(SettingsFile::path(), QSettings::IniFormat).remove("Caption"); // for the next tests
    QCOMPARE(r.exitCode, 0);
    const QImage fromCommand = fixture::decoded(outPath("vuestrellite.jpg"));

    QTemporaryDir here;
    CaptureCycle cycle(here.path());
    CaptureOptions settings = StoredCaptureSettings::read();
    settings.caption.extras = extras;
    const QDateTime now = QDateTime::currentDateTime();
    cycle.run(settings, BuiltInPictures::imgNoVideoSource(), true, now);
    QCOMPARE(fixture::decoded(here.filePath("vuestrellite.jpg")), fromCommand);
    settings.caption.extras = {};
    cycle.run(settings, BuiltInPictures::imgNoVideoSource(), true, now);
    QVERIFY(fixture::decoded(here.filePath("vuestrellite.jpg")) != fromCommand);
}

void CaptureCommandTest::deviceFrameSize_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("environment");
    QTest::addColumn<fixture::Stored>("stored");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QString>("firstLine");

    const fixture::Stored vga{{"iWidth", "320"}, {"iHeight", "240"}};
    QTest::newRow("test device, stored size")
        << QStringList{"--device", "test"} << "" << vga << QSize(320, 240) << "Image captured";
    QTest::newRow("VUESTREL_VIDEO chooses when --device is absent")
        << QStringList{} << "test" << vga << QSize(320, 240) << "Image captured";
    QTest::newRow("--device none overrides VUESTREL_VIDEO") << QStringList{"--device",
        "none"} << "test" << vga << QSize(160, 120) << "No video. Default image applied";
    QTest::newRow("the device's own size is written back")
        << QStringList{"--device", "test"} << ""
        << fixture::Stored{{"iWidth", "8"}, {"iHeight", "6"}} << QSize(32, 24) << "Image captured";
}

// The frame size is the one in force after the device has been given the stored size:
// no device means 160 x 120, as in the window.
void CaptureCommandTest::deviceFrameSize()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, environment);
    QFETCH(fixture::Stored, stored);
    QFETCH(QSize, size);
    QFETCH(QString, firstLine);
    fixture::storeSettings(stored);
    const Result r = capture(arguments << "--dir" << s_out->path() << "--no-upload", environment);

    QCOMPARE(r.err, QStringList());
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.out.value(0), firstLine);
    QCOMPARE(QImage(outPath("vuestrellite.jpg")).size(), size);
    QCOMPARE(fixture::readAll(outPath("vuestrellite.htm")),
        fixture::defaultPage(size.width(), size.height()));
}

void CaptureCommandTest::upload_data()
{
    QTest::addColumn<QString>("enableFtp");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("noUpload");
    // "sent", "none", "disabled", "refused" (by the server) or "unsendable" (before connecting)
    QTest::addColumn<QString>("outcome");
    const QString good = FtpServerProcess::password;
    QTest::newRow("FTP on") << "1"
                            << "cam" << good << false << "sent";
    QTest::newRow("FTP grey counts as on") << "2"
                                           << "cam" << good << false << "sent";
    QTest::newRow("FTP on, --no-upload") << "1"
                                         << "cam" << good << true << "none";
    QTest::newRow("FTP off") << "0"
                             << "cam" << good << false << "disabled";
    // The password inside the user name shows where the reason would give it away.
    QTest::newRow("wrong login") << "1"
                                 << "cam not-the-password"
                                 << "not-the-password" << false << "refused";
    // A settings file is enough to put a command of its own after PASS.
    QTest::newRow("line break in password")
        << "1"
        << "cam" << good + "\r\nDELE victim.txt" << false << "unsendable";
}

// Uploads to a real FTP server on this machine, as the window does.
void CaptureCommandTest::upload()
{
    QFETCH(QString, enableFtp);
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(bool, noUpload);
    QFETCH(QString, outcome);
    FtpServerProcess server;
    QVERIFY2(server.isRunning(), qPrintable(server.failure()));
    CredentialStore().remove("Password"); // the plain value below is the one to use
    fixture::storeSettings({{"EnableFTP", enableFtp}, {"Server", server.address()}, {"User", user},
        {"Password", password}, {"Folder", "/login/"}});
    QStringList arguments{"--device", "none", "--dir", s_out->path()};
    if (noUpload)
        arguments << "--no-upload";
    const LoaderLog loader;
    QFile victim(server.login() + "/victim.txt");
    QVERIFY(victim.open(QIODevice::WriteOnly) && victim.write("keep me") > 0);
    victim.close();
    const Result r = capture(arguments, {}, loader.environment());
    const QString onServer = server.login() + "/vuestrellite.jpg";
    const QString sending = QStringLiteral("Sending captured image to server ...");
    const bool tried = outcome == "sent" || outcome == "refused" || outcome == "unsendable";
    const bool failed = outcome == "refused" || outcome == "unsendable";
    QCOMPARE(QFile::exists(onServer), outcome == "sent");
    QVERIFY(victim.exists());
    QCOMPARE(r.out.contains(sending), tried);
    QCOMPARE(r.out.contains("Image/HTML files not sent (FTP disabled)"), outcome == "disabled");
    QCOMPARE(r.exitCode, failed ? 1 : 0);
    // A run that sends nothing pays for neither the upload stack nor the keyring.
    QCOMPARE(loader.loaded("libcurl"), tried);
    if (!tried)
        QVERIFY(!loader.loaded("libsecret") && !loader.loaded("keychain"));
    if (outcome == "sent") {
        QCOMPARE(r.out.indexOf("Captured image sent to server!"), r.out.indexOf(sending) + 1);
        QCOMPARE(fixture::readAll(onServer), fixture::readAll(outPath("vuestrellite.jpg")));
    }
    if (failed) {
        QCOMPARE(r.err.size(), 1);
        QVERIFY2(r.err.first().startsWith("Could not transfer the image to the server: "),
            qPrintable(r.err.first()));
        QVERIFY(!r.out.contains("Captured image sent to server!"));
    }
    if (outcome == "unsendable") {
        QVERIFY2(r.err.first().contains("The password contains a line break"),
            qPrintable(r.err.first()));
        QVERIFY2(
            !r.err.first().contains(FtpServerProcess::password) && !r.err.first().contains("DELE"),
            qPrintable(r.err.first()));
        QCOMPARE(server.commands(), QStringList());
    }
    if (outcome == "refused") {
        QVERIFY2(r.err.first().contains("\"cam ********\""), qPrintable(r.err.first()));
        QVERIFY2(r.err.first().contains("The server said: \"530 Authentication failed.\""),
            qPrintable(r.err.first()));
    }
}

// What the user can only change on the server is printed once, after the upload's own lines.
void CaptureCommandTest::serverAdviceIsPrinted()
{
    FtpServerProcess server({"--no-overwrite-rename"});
    QVERIFY2(server.isRunning(), qPrintable(server.failure()));
    QFile old(server.login() + "/vuestrellite.jpg");
    QVERIFY(old.open(QIODevice::WriteOnly) && old.write("old picture") > 0);
    old.close();
    CredentialStore().remove("Password");
    fixture::storeSettings({{"EnableFTP", "1"}, {"Server", server.address()}, {"User", "cam"},
        {"Password", FtpServerProcess::password}, {"Folder", "/login/"}});
    const Result r = capture({"--device", "none", "--dir", s_out->path(), "--count", "2"});

    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.out.count("Captured image sent to server!"), 2);
    const QStringList advice = r.out.filter("AllowOverwrite on");
    QCOMPARE(advice.size(), 1);
    QCOMPARE(r.out.indexOf(advice.first()), r.out.indexOf("Captured image sent to server!") + 1);
}

void CaptureCommandTest::unwritableFolderFails()
{
    QFile plain(outPath("plain"));
    QVERIFY(plain.open(QIODevice::WriteOnly));
    plain.close();
    const Result r = capture({"--device", "none", "--dir", outPath("plain/sub"), "--no-upload"});

    QCOMPARE(r.exitCode, 1);
    QCOMPARE(r.out, QStringList{"No video. Default image applied"});
    QCOMPARE(r.err.size(), 1);
    QVERIFY2(r.err.at(0).contains(outPath("plain/sub/vuestrellite.jpg")), qPrintable(r.err.at(0)));
}

// A script reading the output line by line must not take part of a name for a line of ours.
void CaptureCommandTest::controlCharactersStayOnOneLine()
{
    fixture::storeSettings({{"ImageFile", "missing/cam\r\nCaptured image sent.jpg"}});
    const Result r = capture({"--device", "none", "--dir", s_out->path(), "--no-upload"});

    QCOMPARE(r.exitCode, 1);
    QCOMPARE(r.err.size(), 1);
    QVERIFY2(r.err.at(0).contains("missing/cam\\r\\nCaptured image sent.jpg: "),
        qPrintable(r.err.at(0)));
}

// In the window this title wipes the settings; the command never changes them.
void CaptureCommandTest::clearRegistryTitleCapturesNothing()
{
    fixture::storeSettings({{"Title", "ClearRegistry"}});
    const Result r = capture({"--device", "none", "--dir", s_out->path()});

    QCOMPARE(r.exitCode, 1);
    QCOMPARE(r.out, QStringList());
    QCOMPARE(r.err.size(), 1);
    QCOMPARE(QDir(s_out->path()).entryList(QDir::Files), QStringList());
    QCOMPARE(SettingsStore().read(QStringLiteral("Title")).text, QStringLiteral("ClearRegistry"));
}

void CaptureCommandTest::countRepeats()
{
    const Result r = capture({"--device", "none", "--dir", s_out->path(), "--no-upload", "--count",
        "3", "--every", "0"});
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.out.mid(0, 9), NoVideoCycle + NoVideoCycle + NoVideoCycle);
    QCOMPARE(r.out.size(), 10);
}

// Interrupted while waiting for the next cycle, the command ends normally, saying where
// the files of the last cycle are.
void CaptureCommandTest::terminateEndsCleanly()
{
    auto process
        = start({"--device", "none", "--dir", s_out->path(), "--no-upload", "--every", "3600"});
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(outPath("vuestrellite.htm")), 30000);
    QTest::qWait(200);
    process->terminate();
    const Result r = finish(*process);
    QCOMPARE(r.err, QStringList());
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.out.mid(0, 3), NoVideoCycle);
    QVERIFY(r.out.value(3).contains(outPath("vuestrellite.htm")));
}

// A stop request never waits for a server: the upload under way is cut at once and no
// further cycle starts, even with no pause between cycles.
void CaptureCommandTest::terminateAbortsUpload_data()
{
    QTest::addColumn<QStringList>("serverArguments"); // empty: a server that never greets
    QTest::addColumn<bool>("leavesNoTemporary"); // the server still answers commands
    QTest::newRow("no greeting") << QStringList() << false;
    QTest::newRow("held before STOR") << QStringList{"--delay-uploads", "30"} << false;
    QTest::newRow("stalled data") << QStringList{"--stall-uploads"} << true;
}

void CaptureCommandTest::terminateAbortsUpload()
{
    QFETCH(QStringList, serverArguments);
    QFETCH(bool, leavesNoTemporary);
    QTcpServer silent;
    std::unique_ptr<FtpServerProcess> server;
    QString address;
    if (serverArguments.isEmpty()) {
        QVERIFY(silent.listen(QHostAddress::LocalHost));
        address = QStringLiteral("127.0.0.1:%1").arg(silent.serverPort());
    } else {
        server = std::make_unique<FtpServerProcess>(serverArguments);
        QVERIFY2(server->isRunning(), qPrintable(server->failure()));
        address = server->address();
    }
    CredentialStore().remove("Password");
    fixture::storeSettings({{"Server", address}, {"User", FtpServerProcess::user},
        {"Password", FtpServerProcess::password}, {"Folder", "/login/"}});
    auto process = start({"--device", "none", "--dir", s_out->path(), "--every", "0"});
    QByteArray out;
    QTRY_VERIFY_WITH_TIMEOUT(
        (out += process->readAllStandardOutput()).contains("Sending captured image"), 30000);
    QTest::qWait(1500); // well into the connect, the hold or the stall
    QElapsedTimer clock;
    clock.start();
    process->terminate();
    QVERIFY(process->waitForFinished(10000));
    const qint64 stopped = clock.elapsed();
    out += process->readAllStandardOutput();

    QVERIFY2(stopped < 2000, qPrintable(QStringLiteral("ended %1 ms after SIGTERM").arg(stopped)));
    QCOMPARE(out.count("Sending captured image"), 1); // no cycle after the stop
    QCOMPARE(process->exitCode(), 1); // the picture did not reach the server
    QVERIFY(!out.contains("Captured image sent"));
    if (leavesNoTemporary) {
        QDir login(server->login());
        QCOMPARE(login.entryList(QDir::Files | QDir::Hidden), QStringList());
    }
}

// Settings that exist but cannot be read are not replaced by defaults: those would upload
// with a server and password the user never chose. No file at all is a first run.
void CaptureCommandTest::unreadableSettingsRefused_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason"); // empty: the run goes ahead
    QTest::newRow("missing") << "missing"
                             << "";
    QTest::newRow("mode 000") << "mode 000"
                              << "Permission denied";
    QTest::newRow("binary junk") << "binary"
                                 << "binary data";
    QTest::newRow("not UTF-8") << "latin1"
                               << "not UTF-8";
    QTest::newRow("a folder") << "folder"
                              << "it is a folder";
}

void CaptureCommandTest::unreadableSettingsRefused()
{
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    const QString path = SettingsFile::path();
    QFile::remove(path);
    QFile file(path);
    if (kind == "folder") {
        QVERIFY(QDir().mkpath(path));
    } else if (kind != "missing") {
        QVERIFY(file.open(QIODevice::WriteOnly));
        const QByteArray junk("\x7f"
                              "ELF\x02\x01\x01\0\0\0[Settings]\xff\xfe",
            22);
        file.write(kind == "binary" ? junk
                : kind == "latin1"  ? QByteArray("[Settings]\nTitle=Gr\xfcn\n")
                                    : QByteArray("[Settings]\nEnableFTP=0\n"));
        file.close();
        if (kind == "mode 000")
            QVERIFY(file.setPermissions({}));
    }
    const Result r = capture({"--device", "none", "--dir", s_out->path(), "--no-upload"});
    QDir(path).removeRecursively();
    QFile::remove(path);

    if (reason.isEmpty()) {
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(r.out.mid(0, 3), NoVideoCycle);
        return;
    }
    QCOMPARE(r.exitCode, 2);
    QCOMPARE(r.out, QStringList());
    QCOMPARE(r.err.size(), 1);
    QVERIFY2(
        r.err.first().contains(path) && r.err.first().contains(reason), qPrintable(r.err.first()));
    QVERIFY(!QFile::exists(outPath("vuestrellite.jpg")));
}

// A camera unplugged for a few seconds and plugged in again. Each cycle's JPEG is read as
// soon as the cycle says it is written: during the gap it is the no-video picture, never
// the last frame; loss and return are each said once; afterwards the frames come again at
// the stored size.
void CaptureCommandTest::cameraGapAndReturn()
{
    fixture::storeSettings({{"EnableCaption", "0"}, {"iWidth", "240"}, {"iHeight", "180"}});
    QTemporaryDir here;
    const QImage noVideo = fixture::decoded(
        CaptureCycle(here.path())
            .run(StoredCaptureSettings::read(), BuiltInPictures::imgNoVideoSource(), true, {})
            .imagePath);
    auto process = start({"--device", "test:lost=1.5-4:sizes=240x180,320x240", "--every", "1",
        "--count", "9", "--dir", s_out->path(), "--no-upload"});
    QStringList out;
    QStringList published; // per cycle: "video" or "noVideo", by the JPEG it left
    QString pending;
    while (process->state() != QProcess::NotRunning || process->bytesAvailable()) {
        process->waitForReadyRead(200);
        pending += QString::fromLocal8Bit(process->readAllStandardOutput());
        while (pending.contains(u'\n')) {
            QString line = pending.left(pending.indexOf(u'\n'));
            pending.remove(0, line.size() + 1);
            line.remove(Stamp);
            out << line;
            if (line != "Image saved to file.")
                continue;
            const QImage jpeg = fixture::decoded(outPath("vuestrellite.jpg"));
            QCOMPARE(jpeg.size(), QSize(240, 180));
            published << (jpeg == noVideo ? "noVideo" : "video");
        }
    }
    QCOMPARE(process->exitCode(), 1); // pictures were missed

    const QStringList taken = out.filter(QRegularExpression("^(Image captured|No video)"));
    QCOMPARE(taken.size(), 9);
    for (int i = 0; i < taken.size(); ++i)
        QCOMPARE(published.value(i), QString(taken[i] == "Image captured" ? "video" : "noVideo"));
    QCOMPARE(out.count("Video source lost"), 1);
    QCOMPARE(out.count("Video source reconnected"), 1);
    const qsizetype lost = out.indexOf("Video source lost");
    const qsizetype back = out.indexOf("Video source reconnected");
    QVERIFY(lost < back);
    QCOMPARE(out.first(), QString("Image captured"));
    QCOMPARE(out.last().startsWith("Picture: "), true);
    // Every cycle between the two lines stood in with the no-video picture.
    for (qsizetype i = lost; i < back; ++i)
        QVERIFY2(out[i] != "Image captured", qPrintable(out.mid(lost, back - lost).join('|')));
    QVERIFY2(out.mid(back).contains("Image captured"), qPrintable(out.join('|')));
    QVERIFY(published.contains("noVideo"));
}

// --archive turns archiving on for the run, with the pattern and limits of [Archive].
void CaptureCommandTest::archiveForTheRun()
{
    {
        QSettings s(SettingsFile::path(), QSettings::IniFormat);
        s.setValue("Archive/Enabled", "0");
        s.setValue("Archive/Pattern", "%Y%m%d/cam.jpg");
    }
    const QString archive = outPath("archive");
    const QString day = QDate::currentDate().toString("yyyyMMdd");
    const Result r = capture({"--device", "none", "--dir", s_out->path(), "--no-upload", "--count",
        "3", "--every", "0", "--archive", archive});
    QCOMPARE(r.err, QStringList());
    QCOMPARE(r.exitCode, 0);
    const QStringList archived = r.out.filter("Image archived as ");
    QCOMPARE(archived.size(), 3);
    QStringList names;
    for (const QFileInfo &f : QDir(archive + "/" + day).entryInfoList(QDir::Files, QDir::Name)) {
        names << f.fileName();
        QCOMPARE(fixture::decoded(f.filePath()).size(), QSize(160, 120));
    }
    // A run that passes midnight would split the pictures over two days.
    if (QDate::currentDate().toString("yyyyMMdd") == day)
        QCOMPARE(names, QStringList({"cam-1.jpg", "cam-2.jpg", "cam.jpg"}));
    QVERIFY(QFileInfo::exists(archive + "/.vuestrel-archive-index"));
}

// A picture that cannot be archived is still published; the run says why and fails.
void CaptureCommandTest::archiveFailureIsReported()
{
    QFile blocker(outPath("blocker"));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const Result r = capture({"--device", "none", "--dir", s_out->path(), "--no-upload",
        "--archive", outPath("blocker/archive")});
    QCOMPARE(r.exitCode, 1);
    QCOMPARE(r.err.size(), 1);
    QVERIFY2(r.err.first().startsWith("Image not archived: "), qPrintable(r.err.first()));
    QCOMPARE(r.out.mid(0, 3), NoVideoCycle);
    QVERIFY(QFileInfo::exists(outPath("vuestrellite.htm")));
}

namespace {

void storeMotion(const MotionSettings &settings)
{
    SettingsStore store(SettingsStore::Access::Write);
    settings.write(store);
    store.sync();
}

// Each line of standard output, without its time stamp, with the seconds since the first
// one came.
QList<std::pair<double, QString>> timedLines(QProcess &process)
{
    QList<std::pair<double, QString>> out;
    QElapsedTimer clock;
    QString pending;
    while (process.state() != QProcess::NotRunning || process.bytesAvailable()) {
        process.waitForReadyRead(50);
        pending += QString::fromLocal8Bit(process.readAllStandardOutput());
        while (pending.contains(u'\n')) {
            QString line = pending.left(pending.indexOf(u'\n'));
            pending.remove(0, line.size() + 1);
            if (!clock.isValid())
                clock.start();
            out.append({clock.elapsed() / 1000.0, line.remove(Stamp)});
        }
    }
    return out;
}

} // namespace

// The first line comes when the watch begins, just after the camera was opened, so the
// scene's seconds are counted from it.
void CaptureCommandTest::onMotionCapturesWhileTheObjectCrosses()
{
    storeMotion({});
    auto process = start({"--device", "test:still,light=1-4,object=6-8", "--on-motion", "--for",
        "12", "--dir", s_out->path(), "--no-upload"});
    const QList<std::pair<double, QString>> out = timedLines(*process);
    QCOMPARE(process->exitCode(), 0);
    QCOMPARE(
        out.value(0).second, QString("Watching for motion (sensitivity 60, minimum gap 10 s)"));
    QStringList said;
    for (const auto &[seconds, line] : out) {
        said << line;
        if (line == "Motion detected")
            QVERIFY2(seconds >= 6 && seconds <= 9, qPrintable(QString::number(seconds)));
    }
    // The object takes 2 s, less than the gap: one capture, announced, then the cycle.
    QCOMPARE(said.count("Motion detected"), 1);
    const qsizetype detected = said.indexOf("Motion detected");
    QCOMPARE(said.mid(detected + 1, 3),
        QStringList(
            {"Image captured", "Image saved to file.", "Single image HTML file saved locally"}));
    QVERIFY(said.last().startsWith("Picture: "));
    QVERIFY2(out.last().first >= 11.5, qPrintable(QString::number(out.last().first)));
    QVERIFY(!fixture::decoded(outPath("vuestrellite.jpg")).isNull());
}

void CaptureCommandTest::onMotionIgnoresLight()
{
    storeMotion({});
    const Result r = capture({"--device", "test:still,light=1-4", "--on-motion", "--for", "8",
        "--dir", s_out->path(), "--no-upload"});
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.err, QStringList());
    QCOMPARE(r.out, QStringList({"Watching for motion (sensitivity 60, minimum gap 10 s)"}));
    QCOMPARE(QDir(s_out->path()).entryList(QDir::Files), QStringList());
}

// A motion capture is a whole cycle: with the archive on, it is kept like any other.
void CaptureCommandTest::onMotionCapturesAreArchived()
{
    storeMotion({});
    const QString archive = outPath("archive");
    const Result r = capture({"--device", "test:still,object=1-3", "--on-motion", "--count", "1",
        "--for", "20", "--dir", s_out->path(), "--no-upload", "--archive", archive});
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.out.value(1), QStringLiteral("Motion detected"));
    QStringList kept;
    QDirIterator it(archive, {"*.jpg"}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        kept << it.next();
    QCOMPARE(kept.size(), 1);
    QCOMPARE(fixture::readAll(kept.first()), fixture::readAll(outPath("vuestrellite.jpg")));
}

void CaptureCommandTest::onMotionUsesTheStoredMask_data()
{
    QTest::addColumn<bool>("masked"); // the middle band, where the object crosses
    QTest::newRow("no mask") << false;
    QTest::newRow("masked") << true;
}

// With --count 1 the run ends at the first capture; under the mask the object is not seen.
void CaptureCommandTest::onMotionUsesTheStoredMask()
{
    QFETCH(bool, masked);
    MotionSettings settings;
    settings.sensitivity = 70;
    settings.minimumGapSeconds = 30;
    for (int row = 15; masked && row < 45; ++row) {
        for (int column = 0; column < GreyGrid::columns; ++column)
            settings.mask.set(column, row, true);
    }
    storeMotion(settings);
    const Result r = capture({"--device", "test:still,object=1-3", "--on-motion", "--for", "5",
        "--count", "1", "--dir", s_out->path(), "--no-upload"});
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.out.value(0), QString("Watching for motion (sensitivity 70, minimum gap 30 s)"));
    QCOMPARE(r.out.count("Motion detected"), masked ? 0 : 1);
    QCOMPARE(r.out.count("Image captured"), masked ? 0 : 1);
}

void CaptureCommandTest::commandLine_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("mentioned"); // in the output, or in the one error line

    QTest::newRow("help") << QStringList{"--help"} << 0 << "--no-upload";
    QTest::newRow("count 0") << QStringList{"--count", "0"} << 2 << "--count";
    QTest::newRow("every not a number") << QStringList{"--every", "soon"} << 2 << "--every";
    QTest::newRow("unknown option") << QStringList{"--colour"} << 2 << "colour";
    QTest::newRow("stray argument") << QStringList{"clear"} << 2 << "clear";
    QTest::newRow("for without on-motion") << QStringList{"--for", "5"} << 2 << "--on-motion";
    QTest::newRow("on-motion with every")
        << QStringList{"--on-motion", "--every", "5"} << 2 << "exclude";
    QTest::newRow("for zero") << QStringList{"--on-motion", "--for", "0"} << 2 << "--for";
    QTest::newRow("unknown scene option")
        << QStringList{"--device", "test:still,sparkle"} << 2 << "unknown option \"sparkle\"";
    QTest::newRow("archive without folder") << QStringList{"--archive", ""} << 2 << "--archive";
    QTest::newRow("serve port 0") << QStringList{"--serve", "0"} << 2 << "--serve";
    QTest::newRow("serve port too big") << QStringList{"--serve", "65536"} << 2 << "--serve";
    QTest::newRow("serve on a name")
        << QStringList{"--serve", "example.org:8080"} << 2 << "--serve";
}

void CaptureCommandTest::commandLine()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, mentioned);
    const Result r = capture(arguments << "--dir" << s_out->path());
    QCOMPARE(r.exitCode, exitCode);
    const QStringList &text = exitCode == 0 ? r.out : r.err;
    QVERIFY2(text.join(u'\n').contains(mentioned), qPrintable(text.join(u'\n')));
    if (exitCode != 0)
        QCOMPARE(r.err.size(), 1);
    if (exitCode == 0) {
        for (const char *option :
            {"--device", "--dir", "--every", "--count", "--help", "--on-motion", "--for"})
            QVERIFY2(text.join(u'\n').contains(QLatin1String(option)), option);
    }
    QCOMPARE(QDir(s_out->path()).entryList(QDir::Files), QStringList());
}

// Serving alone takes no picture; the key is printed once, the server asks for it, and a stop
// request closes every viewer's connection within two seconds.
void CaptureCommandTest::serveUntilStopped()
{
    quint16 port = 0;
    {
        QTcpServer probe; // a port free a moment ago
        QVERIFY(probe.listen(QHostAddress::LocalHost));
        port = probe.serverPort();
    }
    auto process
        = start({"--device", "test", "--dir", s_out->path(), "--serve", QString::number(port)});
    QVERIFY(QTest::qWaitFor(
        [&] { return process->canReadLine() || process->waitForReadyRead(100); }, 30000));
    QVERIFY(QTest::qWaitFor([&] { return process->canReadLine(); }, 5000));
    const QString line = QString::fromUtf8(process->readLine()).trimmed();
    const QRegularExpressionMatch shown
        = QRegularExpression(R"(^Live view at http://127\.0\.0\.1:(\d+)/\?key=([0-9a-f]{32})$)")
              .match(line);
    QVERIFY2(shown.hasMatch(), qPrintable(line));
    QCOMPARE(shown.captured(1).toInt(), int(port));
    const QString page = QStringLiteral("http://127.0.0.1:%1/").arg(port);
    auto status = [](const QString &url) {
        QProcess curl;
        curl.start("curl", {"-s", "-o", "/dev/null", "-w", "%{http_code}", url});
        curl.waitForFinished(10000);
        return QString::fromLatin1(curl.readAllStandardOutput());
    };
    QCOMPARE(status(page), QString("401"));
    QCOMPARE(status(page + "?key=" + shown.captured(2)), QString("200"));

    QProcess viewer;
    viewer.start("curl", {"-s", "-o", "/dev/null", page + "stream.mjpg?key=" + shown.captured(2)});
    QVERIFY(viewer.waitForStarted());
    QTest::qWait(1000);
    QElapsedTimer stopping;
    stopping.start();
    process->terminate();
    const Result r = finish(*process);
    QVERIFY2(stopping.elapsed() < 2000, qPrintable(QString::number(stopping.elapsed())));
    QCOMPARE(r.exitCode, 0);
    QVERIFY(viewer.waitForFinished(2000));
    QVERIFY(!QFile::exists(outPath("vuestrellite.jpg"))); // serving alone takes no picture
    QVERIFY(!(r.out + r.err).join(u'\n').contains(shown.captured(2))); // printed once only
}

// A camera that vanishes between two cycles: the second publishes the no-video picture, as
// the window does, and the run reports the missed picture.
void CaptureCommandTest::lostCameraPublishesNoVideoPicture()
{
    fixture::storeSettings({{"EnableCaption", "0"}});
    const Result r = capture({"--device", "test:lost=0.5-600", "--every", "1", "--count", "2",
        "--dir", s_out->path(), "--no-upload"});

    QCOMPARE(r.exitCode, 1);
    QCOMPARE(r.out.value(0), QString("Image captured"));
    QCOMPARE(r.out.mid(3, 4), QStringList({"Video source lost"}) + NoVideoCycle);
    QCOMPARE(r.err, QStringList({"The video source gave no picture: Video source lost"}));

    QTemporaryDir here;
    const CaptureCycle::Outcome expected
        = CaptureCycle(here.path())
              .run(StoredCaptureSettings::read(), BuiltInPictures::imgNoVideoSource(), true, {});
    QCOMPARE(fixture::decoded(outPath("vuestrellite.jpg")), fixture::decoded(expected.imagePath));
}

// A capture from a network camera named on the command line; its password is never printed,
// not even where the camera refused it.
void CaptureCommandTest::networkCamera_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("pictured");
    QTest::newRow("right password") << "right-pass" << true;
    QTest::newRow("wrong password") << "wrong-pass" << false;
}

void CaptureCommandTest::networkCamera()
{
    QFETCH(QString, password);
    QFETCH(bool, pictured);
    fixture::storeSettings({{"EnableCaption", "0"}});
    CameraServerProcess camera(
        "rtsp", {"--colour", "3060c0", "--user", "cam", "--password", "right-pass"});
    QVERIFY2(camera.isRunning(), qPrintable(camera.failure()));
    const QString address = camera.url().replace("rtsp://", "rtsp://cam:" + password + "@");
    const Result r = capture({"--device", address, "--dir", s_out->path(), "--no-upload"});
    const QString all = (r.out + r.err).join('\n');
    QVERIFY2(!all.contains(password), qPrintable(all));
    QCOMPARE(r.exitCode, pictured ? 0 : 1);
    const QImage picture = fixture::decoded(outPath("vuestrellite.jpg"));
    if (pictured) {
        QCOMPARE(r.out.value(0), QString("Image captured"));
        const QColor centre = picture.pixelColor(picture.width() / 2, picture.height() / 2);
        QVERIFY2(qAbs(centre.red() - 0x30) < 24 && qAbs(centre.green() - 0x60) < 24
                && qAbs(centre.blue() - 0xc0) < 24,
            qPrintable(centre.name()));
    } else {
        QVERIFY2(r.out.value(0).startsWith("Video source lost: rtsp://cam:***@127.0.0.1:")
                && r.out.value(0).endsWith("the camera refused the user name or password"),
            qPrintable(all));
        QCOMPARE(r.out.mid(1, 3), NoVideoCycle);
    }
}

// SIGTERM ends a capture that waits for a camera which never answers, well before the 10 s
// the open may take.
void CaptureCommandTest::terminateDuringCameraOpen()
{
    QTcpServer silent;
    QVERIFY(silent.listen(QHostAddress::LocalHost));
    auto process
        = start({"--device", QStringLiteral("rtsp://127.0.0.1:%1/cam").arg(silent.serverPort()),
            "--dir", s_out->path(), "--no-upload"});
    QVERIFY(process->waitForStarted(5000));
    QTest::qWait(1500);
    QElapsedTimer timer;
    timer.start();
    process->terminate();
    QVERIFY(process->waitForFinished(5000));
    QVERIFY2(timer.elapsed() < 2000, qPrintable(QString::number(timer.elapsed())));
}

// Two profiles run side by side, each in its own folder; a second copy of one profile is
// refused with the holder's process id, and a holder killed outright leaves no lock behind.
void CaptureCommandTest::oneCopyPerProfile()
{
    const QString first = outPath("first"), second = outPath("second"), other = outPath("other");
    for (const QString &folder : {first, second, other})
        QVERIFY(QDir().mkpath(folder));
    auto holder = start({"--profile", "cam1", "--device", "test", "--every", "3600", "--dir", first,
        "--no-upload"});
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(first + "/vuestrellite.htm"), 30000);

    // As cron starts it: no runtime folder, where the holder has one.
    QProcessEnvironment cron;
    cron.insert("XDG_RUNTIME_DIR", "");
    const Result refused = capture({"--profile", "cam1", "--device", "test", "--every", "3600",
                                       "--dir", second, "--no-upload"},
        {}, cron);
    QCOMPARE(refused.exitCode, 1);
    QCOMPARE(refused.err,
        QStringList{
            QStringLiteral("The profile \"cam1\" is in use by vuestrel-capture (process %1)")
                .arg(holder->processId())});
    QVERIFY(!QFile::exists(second + "/vuestrellite.htm"));

    const Result beside
        = capture({"--profile", "cam2", "--device", "test", "--dir", other, "--no-upload"});
    QCOMPARE(beside.exitCode, 0);
    QVERIFY2(beside.out.value(0).startsWith("Profile \"cam2\" has no settings yet"),
        qPrintable(beside.out.join('\n')));
    QVERIFY(QFile::exists(other + "/vuestrellite.jpg"));

    ::kill(pid_t(holder->processId()), SIGKILL);
    QVERIFY(holder->waitForFinished(5000));
    QElapsedTimer timer;
    timer.start();
    const Result after
        = capture({"--profile", "cam1", "--device", "test", "--dir", second, "--no-upload"});
    QCOMPARE(after.exitCode, 0);
    QVERIFY2(timer.elapsed() < 8000, qPrintable(QString::number(timer.elapsed())));
    QCOMPARE(capture({"--profile", "../cam1", "--device", "none"}).exitCode, 2);
}

void CaptureCommandTest::journalLinesAreNotStamped_data()
{
    QTest::addColumn<QString>("journal"); // JOURNAL_STREAM; "LOG": the output file's own
    QTest::addColumn<bool>("stamped");
    QTest::newRow("terminal, file or cron") << QString() << true;
    QTest::newRow("journald") << QString("LOG") << false;
    QTest::newRow("started from a service, output redirected") << QString("1:1") << true;
    QTest::newRow("not device:inode") << QString("journal") << true;
}

// Under journald the journal stamps each line itself, so the command adds no time of its
// own; a variable inherited by a process whose output goes elsewhere does not count.
void CaptureCommandTest::journalLinesAreNotStamped()
{
    QFETCH(QString, journal);
    QFETCH(bool, stamped);
    QTemporaryDir dir;
    const QString log = dir.filePath("log");
    QFile(log).open(QIODevice::WriteOnly);
    struct stat status = {};
    QCOMPARE(stat(QFile::encodeName(log).constData(), &status), 0);
    QProcessEnvironment env = environment({});
    if (journal == "LOG")
        journal = QString("%1:%2").arg(status.st_dev).arg(status.st_ino);
    if (!journal.isEmpty())
        env.insert("JOURNAL_STREAM", journal);
    QProcess process;
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setStandardOutputFile(log, QIODevice::Append);
    process.start(
        QStringLiteral(CAPTURE_EXE), {"--device", "none", "--no-upload", "--dir", s_out->path()});
    QVERIFY(process.waitForFinished(60000));
    QCOMPARE(process.exitCode(), 0);

    const QStringList written = rawLines(fixture::readAll(log));
    QCOMPARE(lines(fixture::readAll(log)).mid(0, 3), NoVideoCycle);
    QCOMPARE(written.size(), 4);
    for (const QString &line : written)
        QVERIFY2(Stamp.match(line).hasMatch() == stamped, qPrintable(line));
}

// Under cron the environment is almost empty; a run that goes well says nothing on standard
// error, or cron would mail the user every time.
void CaptureCommandTest::quietUnderCron()
{
    QTemporaryDir home;
    QProcessEnvironment cron;
    cron.insert("PATH", "/usr/bin:/bin");
    cron.insert("HOME", home.path());
    QProcess process;
    process.setProcessEnvironment(cron);
    process.start(
        QStringLiteral(CAPTURE_EXE), {"--device", "test", "--no-upload", "--dir", s_out->path()});
    const Result r = finish(process);
    QCOMPARE(r.err, QStringList());
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.out.value(0), QString("Image captured"));
}

// A first run comes with an example server: the command says what to set instead of failing
// at a server nobody chose.
void CaptureCommandTest::placeholderServerIsNotTried()
{
    const Result r = capture({"--device", "none", "--dir", s_out->path()});
    QCOMPARE(r.err, QStringList());
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.out.mid(0, 3), NoVideoCycle);
    QVERIFY2(r.out.value(3).startsWith("No server is set, so the picture was not uploaded"),
        qPrintable(r.out.join('|')));
    QVERIFY(r.out.value(3).contains("Vuestrel-Divo.ini"));
    QVERIFY(!r.out.contains("Sending captured image to server ..."));
}
