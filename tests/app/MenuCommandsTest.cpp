/*
 * Drives the main window through its buttons and menu entries and checks what a user would find
 * afterwards: lines in the status log, message boxes, files on disk and addresses handed to the
 * desktop. A test builds a WindowFixture with the stored settings it needs, sometimes with an
 * FtpServerProcess to upload to, triggers a control by its object name and reads the result back
 * through the fixture. Around each test, init and cleanup route desktop addresses into the shared
 * m_urls. A modal dialog holds up the call that opened it, so the timer that answers it must be
 * running before the trigger.
 */
#include "MenuCommandsTest.h"
#include "WindowFixture.h"

#include "FtpServerProcess.h"
#include "ImageView.h"
#include "PublishFixtures.h"
#include "ToggleCheckBox.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QImageReader>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QUrlQuery>

#include <functional>

namespace {

// Handles each modal dialog as it shows, with the given answer.
struct ModalAnswerer
{
    // An entry has the detailed text as a third field, so tests that compare title and text alone
    // cut it with section('|', 0, 1).
    QStringList seen; // "title|text" of each message box
    QTimer timer;
    // Without an answer, message boxes are recorded and accepted, and other modal widgets stay
    // open. With one, the function receives whatever modal widget is active and must close it
    // itself, or the call that opened it does not return and a message box is recorded again at
    // the next tick.
    explicit ModalAnswerer(std::function<void(QWidget *)> answer = {})
    {
        // The lambda keeps this, so the object has to stay where it was built; the QTimer member
        // cannot be copied, which rules out copies of the struct as well.
        QObject::connect(&timer, &QTimer::timeout, [this, answer] {
            QWidget *modal = QApplication::activeModalWidget();
            if (!modal)
                return;
            if (auto *box = qobject_cast<QMessageBox *>(modal)) {
                seen << box->windowTitle() + "|" + box->text() + "|" + box->detailedText();
                if (!answer)
                    box->accept();
            }
            if (answer)
                answer(modal);
        });
        // The ticks are handled by the dialog's own event loop, so they reach it although the test
        // is still waiting inside trigger().
        timer.start(10);
    }
};

// The "FTP Error" box as "title|text|detailed text", or empty when none is open; it does
// not hold the window, so it is looked for rather than answered.
QStringList ftpErrorBoxes(const WindowFixture &f)
{
    QStringList boxes;
    for (auto *box : f.window->findChildren<QMessageBox *>("FtpErrorBox"))
        if (box->isVisible())
            boxes << box->windowTitle() + "|" + box->text() + "|" + box->detailedText();
    return boxes;
}

// The file is closed, and so flushed, when the helper returns. If it cannot be opened, QVERIFY
// leaves just this helper: the failure is recorded, but the calling test runs on.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

// Qt finds the slot by the name "open", so renaming UrlCatcher::open would break the tests at run
// time and not at build time.
void MenuCommandsTest::init()
{
    for (const char *scheme : {"http", "https", "file", "mailto"})
        QDesktopServices::setUrlHandler(scheme, &m_urls, "open");
    m_urls.opened.clear();
}

// The handlers are set for the whole process. QTest calls this after a failed test as well, so
// they do not outlive the test that needed them.
void MenuCommandsTest::cleanup()
{
    for (const char *scheme : {"http", "https", "file", "mailto"})
        QDesktopServices::unsetUrlHandler(scheme);
}

// A grey "Enable FTP" (stored as 2) uploads too: only an unticked box keeps the picture local.
void MenuCommandsTest::uploadSendsThePicture_data()
{
    QTest::addColumn<QString>("enableFtp");
    QTest::newRow("ticked") << "1";
    QTest::newRow("grey") << "2";
}

void MenuCommandsTest::uploadSendsThePicture()
{
    QFETCH(QString, enableFtp);
    FtpServerProcess server;
    QVERIFY2(server.isRunning(), qPrintable(server.failure()));
    WindowFixture f(true,
        {{"Server", server.address()}, {"User", "cam"}, {"Password", FtpServerProcess::password},
            {"Folder", "/login/"}, {"EnableFTP", enableFtp}});
    // The box has three states: a stored 2 must arrive as 2, or the grey row would just repeat the
    // ticked one.
    QCOMPARE(f.find<ToggleCheckBox>("chkEnableFTP")->value(), enableFtp.toInt());
    f.find<QPushButton>("cmdSend")->click();
    QVERIFY(f.waitForCycleEnd());
    // The log has its newest line first, so the result stands above the line that announced the
    // upload.
    QCOMPARE(f.log().mid(0, 2),
        QStringList({"Captured image sent to server!", "Sending captured image to server ..."}));
    QFile sent(server.login() + "/vuestrellite.jpg");
    QFile local(f.folder.filePath("vuestrellite.jpg"));
    QVERIFY(sent.open(QIODevice::ReadOnly) && local.open(QIODevice::ReadOnly));
    QCOMPARE(sent.readAll(), local.readAll());
}

// The password is masked wherever the reason would show it, here inside the user name.
void MenuCommandsTest::refusedUploadShowsTheReason()
{
    FtpServerProcess server;
    QVERIFY2(server.isRunning(), qPrintable(server.failure()));
    WindowFixture f(
        true, {{"Server", server.address()}, {"User", "cam wrong-one"}, {"Password", "wrong-one"}});
    f.find<QPushButton>("cmdSend")->click();
    QVERIFY(f.waitForCycleEnd());
    QCOMPARE(f.log().value(1), QString("Sending captured image to server ..."));
    QVERIFY2(f.log().first().startsWith("Upload failed: "), qPrintable(f.log().first()));
    // Eight asterisks stand here for a password of nine characters, so the mask does not give away
    // its length.
    QVERIFY2(f.log().first().contains("\"cam ********\""), qPrintable(f.log().first()));
    QCOMPARE(ftpErrorBoxes(f).size(), 1);
    const QStringList box = ftpErrorBoxes(f).first().split('|');
    QCOMPARE(
        box.mid(0, 2), QStringList({"FTP Error", "Could not transfer the image to the server!"}));
    QVERIFY2(box.at(2).contains("The server said: \"530 Authentication failed.\""),
        qPrintable(box.at(2)));
    QVERIFY2(box.at(2).contains("\"cam ********\""), qPrintable(box.at(2)));
}

// A server that makes the picture private and will not change that: the log says so, once.
void MenuCommandsTest::serverAdviceGoesToTheLog()
{
    // The umask 077 takes the rights of group and others away: a file that would be created as 666
    // ends as 600.
    FtpServerProcess server({"--umask", "077", "--no-chmod"});
    QVERIFY2(server.isRunning(), qPrintable(server.failure()));
    WindowFixture f(true,
        {{"Server", server.address()}, {"User", "cam"}, {"Password", FtpServerProcess::password},
            {"Folder", "/login/"}, {"EnableFTP", "1"}});
    // Two uploads meet the same refusal, so a count of 1 below shows that the advice is not
    // repeated.
    for (int i = 0; i < 2; ++i) {
        f.find<QPushButton>("cmdSend")->click();
        QVERIFY(f.waitForCycleEnd());
    }
    const QStringList advice = f.log().filter("did not make the picture readable to all");
    QCOMPARE(advice.size(), 1);
    QVERIFY2(advice.first().contains("550 Not enough privileges."), qPrintable(advice.first()));
    QCOMPARE(ftpErrorBoxes(f).size(), 0);
}

// The server stalls the upload. The window has to give up by itself after the stall limit, and
// must keep handling events until then, which a timer counts.
void MenuCommandsTest::silentServerIsGivenUpWhileTheWindowRuns()
{
    using namespace std::chrono_literals;
    FtpServerProcess server({"--stall-uploads"});
    QVERIFY2(server.isRunning(), qPrintable(server.failure()));
    WindowFixture f(false,
        {{"Server", server.address()}, {"User", "cam"}, {"Password", FtpServerProcess::password},
            {"Folder", "/login/"}});
    TransferLimits limits;
    limits.connectTimeout = 5s;
    limits.stallTimeout = 1s;
    // The transfer limits are handed over when the window is built, so the test puts a window of
    // its own into the fixture. The clock lambda refers to f and reads f.now at each call.
    // Form_Load then has to be called for this new window before its controls are used.
    f.window = std::make_unique<frmMain>(frmMain::Options{
        f.folder.path(), {}, [&] { return f.now; }, OnlineUpdate::startDetached, limits});
    f.window->Form_Load();
    int eventPasses = 0; // the window's own events keep being handled during the upload
    QTimer beat;
    QObject::connect(&beat, &QTimer::timeout, [&] { ++eventPasses; });
    beat.start(20);
    f.find<QPushButton>("cmdSend")->click();
    QVERIFY(f.waitForCycleEnd());
    // A tick each 20 ms gives about 50 within the stall limit of 1 s. Asking for more than 20
    // leaves room for a slow machine, while a blocked loop would yield hardly any, since QTimer
    // does not make up for missed ticks.
    QVERIFY2(eventPasses > 20, qPrintable(QString::number(eventPasses)));
    QCOMPARE(ftpErrorBoxes(f).size(), 1);
    // Error 28 is libcurl's timeout, which tells this ending from a refused connection or an error
    // sent by the server.
    QVERIFY2(ftpErrorBoxes(f).first().contains("libcurl error 28"),
        qPrintable(ftpErrorBoxes(f).first()));
    QVERIFY(!f.log().contains("Captured image sent to server!"));
}

// The example server of a fresh installation gets no attempt, as with the headless command:
// one line says how to set a server, and no error box stands over the window.
void MenuCommandsTest::placeholderServerIsNotTried()
{
    WindowFixture f(true, {});
    // Both defaults are preconditions: with another server name or an unticked box, the missing
    // upload would have a different cause and the test would prove nothing.
    QCOMPARE(f.find<QLineEdit>("txtServer")->text(), QString("ftp.example.com"));
    QCOMPARE(f.find<ToggleCheckBox>("chkEnableFTP")->value(), 1);
    f.find<QPushButton>("cmdSend")->click();
    QVERIFY(f.waitForCycleEnd());
    QVERIFY(ftpErrorBoxes(f).isEmpty());
    QVERIFY2(
        f.log().first().startsWith("No server is set, so the picture was not uploaded: set "
                                   "yours in the window's Web Site settings, or as Server= in "),
        qPrintable(f.log().first()));
    QVERIFY(f.log().filter("Sending captured image").isEmpty());
}

void MenuCommandsTest::helpLinks_data()
{
    QTest::addColumn<QString>("entry");
    // Empty for the entry that opens a mailto address; the scheme is checked then instead of a
    // page path.
    QTest::addColumn<QString>("path");
    // The icon is the number of QMessageBox::Icon: 0 is no icon, 2 is a warning.
    QTest::addColumn<QString>("failureBox"); // title|text|icon
    QTest::newRow("Email Author") << "mnuEmailAuthor"
                                  << ""
                                  << "Send Email to Author|Error sending email!|2";
    QTest::newRow("Vuestrel Web Site") << "mnushareware"
                                       << "/tollbox/vuestrel.htm"
                                       << "Vuestrel-Divo|Could not locate web site!  Error 31|0";
    QTest::newRow("VuestrelDivo Web Site")
        << "mnuFreeware"
        << "/free/vuestrellite.htm"
        << "Vuestrel-Divo|Could not locate web site!  Error 31|0";
    QTest::newRow("Online Help")
        << "mnuOnlineHelp"
        << "/free/vuestrellite.htm"
        << "Vuestrel-Divo|Something went wrong, but I don't know what!  Error 31|2";
}

// Each entry hands its address to the desktop; only when the desktop cannot open it does a
// box say so.
void MenuCommandsTest::helpLinks()
{
    QFETCH(QString, entry);
    QFETCH(QString, path);
    QFETCH(QString, failureBox);
    WindowFixture f;
    QList<QUrl> opened;
    // The opener below holds this by reference, so switching it to false lets the second trigger
    // meet a desktop that fails, in the same window.
    bool opens = true;
    f.urlOpener = [&](const QUrl &url) {
        opened << url;
        return opens;
    };
    QStringList boxes;
    QTimer answer;
    // ModalAnswerer does not record the icon, so this test answers its boxes with a timer of its
    // own.
    QObject::connect(&answer, &QTimer::timeout, [&] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            boxes << QStringList{box->windowTitle(), box->text(), QString::number(box->icon())}
                         .join('|');
            box->accept();
        }
    });
    answer.start(10);
    f.find<QAction>(qPrintable(entry))->trigger();
    QCOMPARE(opened.size(), 1);
    QVERIFY2(path.isEmpty() ? opened[0].scheme() == "mailto" : opened[0].path() == path,
        qPrintable(opened[0].toString()));
    QCOMPARE(boxes, QStringList());
    opens = false;
    f.find<QAction>(qPrintable(entry))->trigger();
    QCOMPARE(boxes, QStringList{failureBox});
}

// Nobody watches an unattended window: with the server down the countdown keeps capturing,
// one box stands for all the failures, and the first upload that works again says so.
void MenuCommandsTest::failedUploadsDoNotHoldTheCountdown()
{
    // Nothing listens on the closed port, so the connection is refused without waiting for a
    // timeout. SingleShot 0 lets the countdown go on after a picture.
    WindowFixture f(true,
        {{"Server", QString("127.0.0.1:%1").arg(PublishFixtures::closedPort())}, {"User", "cam"},
            {"Password", FtpServerProcess::password}, {"Folder", "/login/"}, {"SingleShot", "0"},
            {"IntervalIndex", "0"}});
    QSignalSpy finished(f.window.get(), &frmMain::cycleFinished);
    f.find<QPushButton>("cmdStart")->click();
    // The second cycle has to finish while the box of the first is still open and nobody closes
    // it.
    QVERIFY(QTest::qWaitFor([&] { return finished.size() >= 2; }, 30000));

    QCOMPARE(f.log().filter("Image saved to file.").size(), 2);
    const QStringList failed = f.log().filter("Upload failed: ");
    QCOMPARE(failed.size(), 2);
    QVERIFY2(failed.first().contains("Couldn't connect"), qPrintable(failed.first()));
    QCOMPARE(ftpErrorBoxes(f).size(), 1);
    const QStringList box = ftpErrorBoxes(f).first().split('|');
    QCOMPARE(
        box.mid(0, 2), QStringList({"FTP Error", "Could not transfer the image to the server!"}));
    QVERIFY2(box.at(2).contains("Couldn't connect"), qPrintable(box.at(2)));
    QVERIFY2(box.at(2).endsWith("since this message appeared: 2"), qPrintable(box.at(2)));

    FtpServerProcess server;
    QVERIFY2(server.isRunning(), qPrintable(server.failure()));
    // The countdown is still running, so the next cycle has to pick up the new address from the
    // field, with no restart. It must be set before that cycle begins, or a third failure would
    // spoil the count of 2 below.
    f.find<QLineEdit>("txtServer")->setText(server.address());
    QVERIFY(
        QTest::qWaitFor([&] { return f.log().contains("Captured image sent to server!"); }, 30000));
    // That line comes when the file is there; this one when the upload has reported back,
    // after the server's goodbye, which a busy machine may not have handled yet.
    QVERIFY(QTest::qWaitFor([&] { return !f.log().filter("works again").isEmpty(); }, 10000));
    QCOMPARE(f.log().filter("works again").size(), 1);
    QCOMPARE(f.log().first(), QString("Upload to the server works again (after 2 failed)"));
    QVERIFY(QFile::exists(server.login() + "/vuestrellite.jpg"));
    QCOMPARE(ftpErrorBoxes(f).size(), 1); // still there for whoever comes back
}

void MenuCommandsTest::browsingThePages()
{
    // With uploads off, cmdSend needs no server, and the test relies on the page being on disk
    // when click() returns.
    WindowFixture f(
        true, {{"Server", "cam.example.net"}, {"Folder", "/public_html/cam/"}, {"EnableFTP", "0"}});
    f.find<QAction>("mnuLocalSingle")->trigger();
    QCOMPARE(f.log().first(), QString("Local single-image HTML file not found!"));
    QVERIFY(m_urls.opened.isEmpty());
    f.find<QPushButton>("cmdSend")->click(); // writes the page
    f.find<QAction>("mnuLocalSingle")->trigger();
    QCOMPARE(m_urls.opened.value(0), QUrl::fromLocalFile(f.folder.filePath("vuestrellite.htm")));
    f.find<QAction>("mnuOnlineSingle")->trigger(); // "p_h" is ticked by default
    QCOMPARE(m_urls.opened.value(1), QUrl("http://cam.example.net/cam/vuestrellite.htm"));
    // The box decides whether "/public_html" is dropped from the folder: "/public_html/cam/"
    // becomes "/cam/" while it is ticked and stays whole once it is cleared.
    f.find<ToggleCheckBox>("chkRemovePH")->setValue(0);
    f.find<QAction>("mnuOnlineSingle")->trigger();
    QCOMPARE(
        m_urls.opened.value(2), QUrl("http://cam.example.net/public_html/cam/vuestrellite.htm"));
}

void MenuCommandsTest::emailHandsOverThePicture()
{
    // An "&" separates items in a query. Left unencoded, it would end the body at "Garden " and
    // make a third item of the rest, which the item count at the end would reveal.
    WindowFixture f(true, {{"Title", "Garden & Pond?"}, {"EnableFTP", "0"}});
    f.find<QPushButton>("cmdSend")->click();
    // Other text goes in first, so a picture found on the clipboard later must come from the
    // command.
    QApplication::clipboard()->setText("something else");
    f.find<QPushButton>("cmdSendEmail")->click();
    QCOMPARE(f.log().mid(0, 3),
        QStringList({"Default email software opened with image",
            "Image is on the clipboard for pasting into email.",
            "Last captured image copied to clipboard"}));
    QCOMPARE(QApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32),
        f.find<ImageView>("Picture2")->picture().convertToFormat(QImage::Format_RGB32));
    QCOMPARE(m_urls.opened.size(), 1);
    const QUrlQuery query(m_urls.opened.first());
    QCOMPARE(query.queryItemValue("subject"), QString("Webcam Image"));
    QCOMPARE(query.queryItemValue("body", QUrl::FullyDecoded), QString("Garden & Pond?\r\n\r\n"));
    QCOMPARE(query.queryItems().size(), 2);
}

void MenuCommandsTest::copyPrintWithoutDeviceOrPrinter()
{
    // Has to exist before the fixture, because the window opens its camera while it starts.
    VideoEnvironment video("none");
    WindowFixture f;
    f.find<QAction>("mnuCopyWebCam")->trigger();
    QVERIFY2(f.log().first().startsWith("WebCam image not copied: "), qPrintable(f.log().first()));
    f.find<QAction>("mnuPrint")->trigger(); // no printer on this machine
    QCOMPARE(f.log().first(), QString("No printer is set up"));
    QVERIFY(f.window->isEnabled());
}

void MenuCommandsTest::saveAsWritesTheChosenFormat_data()
{
    QTest::addColumn<QString>("action");
    // A name without a suffix gets the one of the chosen format, and a name that has it does not
    // get it twice: "shot" becomes "shot.bmp", while "shot.gif" stays.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("written"); // empty: cancelled
    QTest::addColumn<QByteArray>("format");
    QTest::newRow("BMP") << "mnuSaveAsBMP"
                         << "shot"
                         << "shot.bmp" << QByteArray("bmp");
    QTest::newRow("GIF") << "mnuSaveAsGIF"
                         << "shot.gif"
                         << "shot.gif" << QByteArray("gif");
    QTest::newRow("JPG") << "mnuSaveAsJPG"
                         << "shot"
                         << "shot.jpg" << QByteArray("jpeg");
    QTest::newRow("cancel") << "mnuSaveAsJPG"
                            << ""
                            << "" << QByteArray();
}

void MenuCommandsTest::saveAsWritesTheChosenFormat()
{
    QFETCH(QString, action);
    QFETCH(QString, typed);
    QFETCH(QString, written);
    QFETCH(QByteArray, format);
    WindowFixture f;
    QString title;
    ModalAnswerer answer([&](QWidget *modal) {
        auto *dialog = qobject_cast<QFileDialog *>(modal);
        if (!dialog)
            return;
        title = dialog->windowTitle();
        if (typed.isEmpty()) {
            dialog->reject();
            return;
        }
        // The field has this name in Qt's own file dialog; a native dialog of the platform offers
        // no such child, so the test depends on Qt's being used.
        dialog->findChild<QLineEdit *>("fileNameEdit")->setText(typed);
        static_cast<QDialog *>(dialog)->accept(); // the file dialog hides it
    });
    f.find<QAction>(action.toLatin1().constData())->trigger();
    QCOMPARE(title, QString("Save As"));
    // The pattern also catches a wrong or doubled suffix such as shot.gif.gif, and after a cancel
    // it must find nothing.
    const QStringList files = QDir(f.folder.path()).entryList({"shot*"});
    if (written.isEmpty()) {
        QVERIFY(files.isEmpty());
        return;
    }
    QCOMPARE(files, QStringList({written}));
    QImageReader reader(f.folder.filePath(written));
    QCOMPARE(reader.format(), format);
    QCOMPARE(reader.size(), QSize(160, 120));
}

// When both files are there, Update takes the place of Patchwell, and Patchwell is started.
// Without Update, the existing Patchwell is started as it is. With Update but no Patchwell the
// step fails, an error box follows and the window stays open.
void MenuCommandsTest::onlineUpdate_data()
{
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<bool>("closes");
    QTest::newRow("cancel") << false << QStringList{"Patchwell", "Update"} << false;
    QTest::newRow("no Update") << true << QStringList{"Patchwell"} << true;
    QTest::newRow("Update without Patchwell") << true << QStringList{"Update"} << false;
    QTest::newRow("both") << true << QStringList{"Patchwell", "Update"} << true;
}

void MenuCommandsTest::onlineUpdate()
{
    QFETCH(bool, ok);
    QFETCH(QStringList, present);
    QFETCH(bool, closes);
    WindowFixture f;
    // Each file holds its own name as content. After the run with both, Patchwell must therefore
    // contain "Update", the sign that it was replaced.
    for (const QString &name : present)
        writeFile(f.folder.filePath(name), name.toUtf8());
    f.window->show();
    ModalAnswerer answer([&](QWidget *modal) {
        auto *box = qobject_cast<QMessageBox *>(modal);
        // Cancel is for the question about closing; other boxes, such as the error box of a failed
        // update, get OK.
        if (box && box->windowTitle() == "Online Update" && !ok)
            box->button(QMessageBox::Cancel)->click();
        else if (box)
            box->button(QMessageBox::Ok)->click();
    });
    f.find<QAction>("mnuOnlineUpdate")->trigger();
    QCOMPARE(answer.seen.value(0).section('|', 0, 1),
        QString("Online Update|Vuestrel-Divo will close to check for online updates!"));
    QCOMPARE(f.window->isVisible(), !closes);
    QCOMPARE(f.started, closes ? QStringList{f.folder.filePath("Patchwell")} : QStringList());
    if (closes) {
        QCOMPARE(f.log().first().left(8), QString("Stopped "));
        QFile updater(f.folder.filePath("Patchwell"));
        QVERIFY(updater.open(QIODevice::ReadOnly));
        QCOMPARE(updater.readAll(),
            present.contains("Update") ? QByteArray("Update") : QByteArray("Patchwell"));
    }
    if (ok && !closes) {
        QCOMPARE(answer.seen.value(1).section('|', 0, 1),
            QString("Patchwell|Error updating Vuestrel-Divo.  Close all programs and try again!"));
        QVERIFY(QFile::exists(f.folder.filePath("Update")));
    }
}

// An installed copy says at once that the package manager updates it, and stays open: no
// question about closing, nothing started, even with an updater lying beside it.
void MenuCommandsTest::onlineUpdateOfPackagedCopy()
{
    WindowFixture f(false);
    QVERIFY(
        QDir(f.folder.path()).mkpath("bin") && QDir(f.folder.path()).mkpath("share/vuestrel-divo"));
    // A bin folder beside share/vuestrel-divo imitates an installed package. The program folder is
    // set before open(), so that the new window starts with it.
    f.programFolder = f.folder.filePath("bin");
    writeFile(f.folder.filePath("bin/Patchwell"), "Patchwell");
    f.open();
    f.window->Form_Load();
    f.window->show();
    ModalAnswerer answer;
    f.find<QAction>("mnuOnlineUpdate")->trigger();
    QCOMPARE(answer.seen.size(), 1);
    QVERIFY2(answer.seen[0].startsWith("Online Update|This copy of Vuestrel-Divo was installed as "
                                       "a package, so it is updated by your system's package "
                                       "manager"),
        qPrintable(answer.seen[0]));
    QVERIFY(f.window->isVisible());
    QCOMPARE(f.started, QStringList());
}

void MenuCommandsTest::updaterFilesAtStartup()
{
    WindowFixture f;
    // The file must be there once the window has started, with CR LF between its lines and no line
    // end after the last.
    QFile data(f.folder.filePath("Patchwell.dat"));
    QVERIFY(data.open(QIODevice::ReadOnly));
    QCOMPARE(data.readAll(), QByteArray("VuestrelDivo\r\nVuestrelDivo\r\n5.5.288.487424"));
    // Without this file the next start has trouble with its updater files. It must report that in
    // the log and still come up ready, so the problem does not keep the window from working.
    QFile::remove(f.folder.filePath("vuestrellite"));
    f.open();
    f.window->Form_Load();
    QCOMPARE(f.log().size(), 2);
    QVERIFY2(f.log().first().startsWith("Startup problem: updater files: "),
        qPrintable(f.log().first()));
    QVERIFY(f.log().last().startsWith("Started "));
    QVERIFY(f.window->state().Ready);
}
