/*
 * Starts the window over a prepared settings file and keyring, then checks what its fields and
 * state take from them and what closing writes back. The fixture stores the given values first;
 * with true it also loads the window, with false the test can still change the file or the keyring
 * before it calls Form_Load itself. Modal boxes hold up the code that opens them, so timers answer
 * them. Files, passwords and the chosen profile outlive a window, which is why several tests clear
 * them away at the end.
 */
#include "SettingsTest.h"
#include "WindowFixture.h"

#include "program/Profile.h"

#include "ArchiveDialog.h"
#include "ColorSwatch.h"
#include "MotionDialog.h"
#include "PublishingDialog.h"
#include "ToggleCheckBox.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QLineEdit>
#include <QMessageBox>
#include <QSettings>
#include <QSlider>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

#include <functional>
#include <tuple>

void SettingsTest::emptyStoreGivesEveryDefault()
{
    WindowFixture f(true, {});
    const ProgramState &s = f.window->state();
    QCOMPARE(s.iWidth, 160);
    QCOMPARE(s.iHeight, 120);
    QCOMPARE(s.Layout, qint16(3));
    QCOMPARE(s.SettingsIndex, 2);
    QCOMPARE(s.Interval, 5); // the interval list's default entry wins over "Interval"
    QCOMPARE(f.find<QLineEdit>("txtTime")->text(), QString("00:05"));
    QCOMPARE(f.find<QLineEdit>("txtTitle")->text(), QString("Vuestrel-Divo"));
    QCOMPARE(f.find<QLineEdit>("txtFolder")->text(), QString("/folder/"));
    QCOMPARE(f.find<QLineEdit>("txtPassword")->text(), QString("tulipzoo"));
    QCOMPARE(f.find<QLineEdit>("txtHTMLPsw")->text(), QString());
    QCOMPARE(f.find<ToggleCheckBox>("chkSingleShot")->value(), 1);
    QCOMPARE(f.find<ToggleCheckBox>("chkTestMode")->value(), 0);
    QCOMPARE(f.find<QComboBox>("cmbFontSize")->currentText(), QString("10"));
    QCOMPARE(f.find<QComboBox>("cmbFrames")->currentText(), QString("2"));
    QCOMPARE(f.find<ColorSwatch>("lblBGColor")->color(), QColor(255, 255, 0));
    QCOMPARE(f.find<ColorSwatch>("lblFrameColor")->color(), QColor(255, 0, 0));
    QCOMPARE(f.find<ColorSwatch>("lblFGColor")->color(), QColor(0, 0, 0));
    QCOMPARE(f.find<ToggleCheckBox>("chkBold")->value(), 1);
    // Positions are stored in twips, 15 to the pixel here, so 1200 gives 80.
    QCOMPARE(f.window->pos(), QPoint(80, 80)); // 1200 twips
    QCOMPARE(f.log().size(), 1); // loading reported nothing, and started no capture
    f.window->close();
    QCOMPARE(StoredSettings::read("Interval").toString(), QString("5"));
    QCOMPARE(StoredSettings::read("MainLeft").toString(), QString("1200"));
}

// An index that names a list entry sets the length, as 3 gives 60 seconds. One that is past the
// list, not a number or -1 leaves the stored Interval of 600 in force.
void SettingsTest::intervalIndexDecidesTheLength_data()
{
    QTest::addColumn<QString>("index");
    QTest::addColumn<int>("seconds");
    QTest::newRow("index 3") << "3" << 60;
    QTest::newRow("index past the list") << "9" << 600;
    QTest::newRow("index not a number") << "soon" << 600;
    QTest::newRow("no entry") << "-1" << 600;
}

void SettingsTest::intervalIndexDecidesTheLength()
{
    QFETCH(QString, index);
    QFETCH(int, seconds);
    WindowFixture f(true, {{"IntervalIndex", index}, {"Interval", "600"}});
    QCOMPARE(f.window->state().Interval, seconds);
    QCOMPARE(f.window->state().SecondsLeft, seconds);
    // Taking over a length fills the countdown but must not start it.
    QVERIFY(!f.window->Timer1().isActive());
}

void SettingsTest::refusedValuesLeaveTheDesignState()
{
    // Each value fails in its own way: 5 is no check box state, 16777216 is one more than the
    // largest colour 0xFFFFFF, index 10 selects no entry, and two are words where numbers belong.
    // Italic is the exception, since a fraction is rounded and taken.
    WindowFixture f(false,
        {{"Bold", "5"}, {"iWidth", "wide"}, {"FGColor", "16777216"}, {"Italic", "1.5"},
            {"FramesIndex", "10"}, {"MainLeft", "left"}});
    f.window->Settings("get"); // what loading alone leaves, before the device is connected
    QCOMPARE(f.find<ToggleCheckBox>("chkBold")->value(), 0);
    QCOMPARE(f.window->state().iWidth, 0);
    QCOMPARE(f.find<ColorSwatch>("lblFGColor")->color(), QColor(Qt::white));
    QCOMPARE(f.find<ToggleCheckBox>("chkItalic")->value(), 2); // 1.5 rounds to even
    QCOMPARE(f.find<QComboBox>("cmbFrames")->currentIndex(), -1);
    // MainTop is not stored, so its default of 1200 twips must still apply although MainLeft
    // beside it was refused.
    QCOMPARE(f.window->pos().y(), 80);
}

// A minimised or maximised window has no position worth keeping, so the save must leave the stored
// one alone.
void SettingsTest::minimisedSaveKeepsThePosition()
{
    for (Qt::WindowState state : {Qt::WindowMinimized, Qt::WindowMaximized}) {
        WindowFixture f(true, {{"MainLeft", "3000"}, {"MainTop", "4500"}});
        QCOMPARE(f.window->pos(), QPoint(200, 300));
        // Moving away from the stored place makes the check meaningful: a save that took the
        // current position would write 150 twips for both values instead of 3000 and 4500.
        f.window->move(10, 10);
        f.window->setWindowState(state);
        f.window->close();
        QCOMPARE(StoredSettings::read("MainLeft").toString(), QString("3000"));
        QCOMPARE(StoredSettings::read("MainTop").toString(), QString("4500"));
    }
}

// At 15 twips to the pixel the rows stand for (-400, 400), (-3, -30), (1000, 100) and (100, 800).
// The first hangs over the left edge but can still be reached. The second lies above the top edge,
// the third is right of the screen, and the fourth begins just below its last row, 799.
void SettingsTest::unreachablePositionIsNotTaken_data()
{
    QTest::addColumn<QString>("left");
    QTest::addColumn<QString>("top");
    QTest::addColumn<bool>("taken");
    // The screen here is 800 x 800.
    QTest::newRow("reachable") << "-6000"
                               << "6000" << true;
    QTest::newRow("what Wayland reported") << "-45"
                                           << "-450" << false;
    QTest::newRow("a monitor unplugged since") << "15000"
                                               << "1500" << false;
    QTest::newRow("below the screen") << "1500"
                                      << "12000" << false;
}

// A title bar out of every screen's reach could not be taken to move the window back: the
// window manager places the window instead, as it would a new one.
void SettingsTest::unreachablePositionIsNotTaken()
{
    QFETCH(QString, left);
    QFETCH(QString, top);
    QFETCH(bool, taken);
    WindowFixture f(true, {{"MainLeft", left}, {"MainTop", top}});
    // Qt sets WA_Moved once a window has been given a position explicitly; while it is unset, the
    // window manager chooses the place. That choice is not predictable, so the position is
    // compared only for the row that is taken.
    QCOMPARE(f.window->testAttribute(Qt::WA_Moved), taken);
    if (taken)
        QCOMPARE(f.window->pos(), QPoint(-400, 400));
}

// Only the default face gets a substitute when it is missing. A stored name must match an entry
// exactly, case included, or the list is left with nothing selected.
void SettingsTest::fontIsSelectedOnlyByItsExactName()
{
    const QStringList families = QFontDatabase::families();
    if (families.contains("Arial"))
        QSKIP("Arial is installed here");
    QVERIFY(families.contains("Liberation Sans"));
    {
        // The default "Arial" is not installed: the face drawn in its place is selected.
        WindowFixture f(true, {});
        auto *fonts = f.find<QComboBox>("cmbFontName");
        QCOMPARE(fonts->currentText(), QString("Liberation Sans"));
        // The list holds one entry more than the installed families, because MS Sans Serif is
        // offered as well.
        QCOMPARE(fonts->count(), families.size() + 1);
        QCOMPARE(fonts->itemText(fonts->findText("MS Sans Serif")), QString("MS Sans Serif"));
        // The extra entry must be sorted in with the others, not added at the end, so each
        // neighbouring pair is compared without regard to case.
        for (int i = 1; i < fonts->count(); ++i)
            QVERIFY(
                QString::compare(fonts->itemText(i - 1), fonts->itemText(i), Qt::CaseInsensitive)
                <= 0);
        f.window->close();
        // The save stores the face that was selected in place of Arial, so the next start finds it
        // by its exact name.
        QCOMPARE(StoredSettings::read("SelectedFontName").toString(), QString("Liberation Sans"));
    }
    // The first name differs from an installed family only in case, the second matches none;
    // neither falls back to Liberation Sans as the default does.
    for (const char *unselected : {"liberation sans", "No Such Font"}) {
        WindowFixture other(true, {{"SelectedFontName", unselected}});
        QCOMPARE(other.find<QComboBox>("cmbFontName")->currentIndex(), -1);
    }
    WindowFixture exact(true,
        {{"SelectedFontName", "Liberation Sans"}, {"FontSizeIndex", "6"}, {"EnableFTP", "0"}});
    QCOMPARE(exact.find<QComboBox>("cmbFontName")->currentText(), QString("Liberation Sans"));
    // The selected face and size are what the captions are drawn in.
    const QImage liberation12 = exact.capture();
    // Size index and FTP setting are the same as before, so the face is the only setting that
    // differs between the two pictures.
    WindowFixture other(
        true, {{"SelectedFontName", "DejaVu Sans"}, {"FontSizeIndex", "6"}, {"EnableFTP", "0"}});
    QVERIFY(other.capture() != liberation12);
    WindowFixture larger(true,
        {{"SelectedFontName", "Liberation Sans"}, {"FontSizeIndex", "15"}, {"EnableFTP", "0"}});
    // Going from size index 6 to 15 must make the caption band more than 15 pixels taller, which
    // shows that the size reaches the drawing and not just the list.
    QVERIFY(WindowFixture::topBandHeight(larger.capture())
        > WindowFixture::topBandHeight(liberation12) + 15);
}

// Passwords found in the settings file are still accepted on loading; the save on closing writes
// them to the keyring and removes their keys from the file.
void SettingsTest::plainPasswordMovesIntoTheKeyring()
{
    WindowFixture f(true, {{"Password", "from-file"}, {"HTMLpsw", "page"}});
    QCOMPARE(f.find<QLineEdit>("txtPassword")->text(), QString("from-file"));
    QCOMPARE(f.find<QLineEdit>("txtHTMLPsw")->text(), QString("page"));
    f.window->close();
    QVERIFY(!StoredSettings::read("Password").isValid());
    QVERIFY(!StoredSettings::read("HTMLpsw").isValid());
    QCOMPARE(CredentialStore().read("Password").value, std::optional<QString>("from-file"));
    QCOMPARE(CredentialStore().read("HTMLpsw").value, std::optional<QString>("page"));
    // The raw bytes are searched too, since a password could remain in the file under another key.
    QFile saved(StoredSettings::path());
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QVERIFY(!saved.readAll().contains("from-file"));
    // The second window starts from the same store, where the file no longer has the password, so
    // the text can only come from the keyring.
    f.open();
    f.window->Form_Load();
    QCOMPARE(f.find<QLineEdit>("txtPassword")->text(), QString("from-file"));
}

// The last column tells whether a deletion of settings is reported, not whether the keyring is
// emptied: with only a password stored no box appears, yet the password goes. The word counts only
// in lower case and as the sole argument, so "Clear" and "clear now" leave the title Garden in
// place.
void SettingsTest::clearWipesOnlyTheWholeWord_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("stored"); // "settings" (and a password), "keyring" or ""
    QTest::addColumn<bool>("wiped");
    QTest::newRow("clear, settings stored") << QStringList{"clear"} << "settings" << true;
    QTest::newRow("clear, nothing stored") << QStringList{"clear"} << "" << false;
    QTest::newRow("clear, only a password") << QStringList{"clear"} << "keyring" << false;
    QTest::newRow("other case") << QStringList{"Clear"} << "settings" << false;
    QTest::newRow("further word") << QStringList{"clear", "now"} << "settings" << false;
}

void SettingsTest::clearWipesOnlyTheWholeWord()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, stored);
    QFETCH(bool, wiped);
    QMap<QString, QString> values;
    if (stored == "settings")
        values = {{"Title", "Garden"}, {"Password", "secret"}};
    WindowFixture f(false, values, arguments);
    // The password has to be in the keyring before Form_Load, which is where the arguments take
    // effect.
    if (!stored.isEmpty())
        QVERIFY(CredentialStore().write("Password", "secret"));
    // Startup waits in the box; answer it from a timer once it shows.
    QString boxText;
    QTimer answer;
    // A repeating timer is used because the box shows at an unknown moment or not at all. If it
    // never shows, boxText stays empty, and that is what the rows without a deletion check.
    QObject::connect(&answer, &QTimer::timeout, [&] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            boxText = box->windowTitle() + "|" + box->text();
            box->accept();
        }
    });
    answer.start(10);
    f.window->Form_Load();
    if (wiped) {
        QCOMPARE(
            boxText, QString("Vuestrel-Divo|Registry settings were deleted for Vuestrel-Divo."));
        QCOMPARE(f.find<QLineEdit>("txtTitle")->text(), QString("Vuestrel-Divo"));
        QVERIFY(!CredentialStore().read("Password").value);
    } else {
        QCOMPARE(boxText, QString());
        QCOMPARE(f.find<QLineEdit>("txtTitle")->text(),
            stored == "settings" ? QString("Garden") : QString("Vuestrel-Divo"));
    }
    // The keyring is emptied whenever the whole word asks for it, box or not.
    if (arguments == QStringList{"clear"})
        QVERIFY(!CredentialStore().read("Password").value);
    QVERIFY(f.window->state().Ready);
    // The rows that wipe nothing leave the password behind, and the next row expects to start
    // without it.
    CredentialStore().remove("Password");
}

// "clear" with a profile wipes that profile's settings and passwords; the default
// profile's and another profile's stay as they are.
void SettingsTest::clearWipesOnlyItsProfile()
{
    // The empty name selects the default profile.
    const QStringList others{QString(), "garden"};
    for (const QString &name : others) {
        // An empty result from use() means that the profile was accepted. The calls after it act
        // on the profile now in use, so it has to be chosen before anything is stored.
        QCOMPARE(Profile::use(name), QString());
        StoredSettings::reset();
        StoredSettings::write({{"Title", "Title of " + name}});
        QVERIFY(CredentialStore().write("Password", "secret of " + name));
    }
    QCOMPARE(Profile::use("door"), QString());
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget()))
            box->accept();
    });
    answer.start(10);
    {
        // The fixture stores its title in the profile in use, so "door" must already be selected
        // here; its password is added before Form_Load carries out the wipe.
        WindowFixture f(false, {{"Title", "Door"}}, {"clear"});
        QVERIFY(CredentialStore().write("Password", "secret of door"));
        f.window->Form_Load();
        QCOMPARE(f.find<QLineEdit>("txtTitle")->text(), QString("Vuestrel-Divo"));
        QVERIFY(!CredentialStore().read("Password").value);
        QVERIFY(!StoredSettings::read("Title").isValid());
    }
    for (const QString &name : others) {
        // Each profile is selected again to read its own title and password, then emptied while it
        // is still the one in use.
        Profile::use(name);
        QCOMPARE(StoredSettings::read("Title").toString(), "Title of " + name);
        QCOMPARE(
            CredentialStore().read("Password").value, std::optional<QString>("secret of " + name));
        StoredSettings::reset();
    }
    // The reset reaches only the selected profile, so "door" is chosen once more for it; the last
    // call returns to the default profile for the tests that follow.
    Profile::use("door");
    StoredSettings::reset();
    Profile::use(QString());
}

// A profile without a file runs on the defaults, says once which file it will use, and
// has that file after the first save.
void SettingsTest::newProfileSaysWhereItsSettingsWillGo()
{
    QCOMPARE(Profile::use("fresh"), QString());
    {
        WindowFixture f(true, {});
        const QString line = QString("Profile \"fresh\" has no settings yet: the defaults serve "
                                     "until the window saves them to %1")
                                 .arg(StoredSettings::path());
        QCOMPARE(f.log().count(line), 1);
        QCOMPARE(f.find<QLineEdit>("txtServer")->text(), QString("ftp.example.com"));
        // Loading alone must not create the file. Closing does, and the second window then has to
        // start without the message.
        QVERIFY(!QFile::exists(StoredSettings::path()));
        f.window->close();
        QVERIFY(QFile::exists(StoredSettings::path()));
        f.open();
        f.window->Form_Load();
        QVERIFY(!f.log().join('\n').contains("no settings yet"));
    }
    StoredSettings::reset();
    Profile::use(QString());
}

// A text file full of oddities is still settings: what can be read is taken.
void SettingsTest::hostileFileStillStartsAndIsCleanedBySave()
{
    // Title appears twice, so either value is accepted below. Interval holds a broken serialised
    // value, Server is 10 MiB long, and QSettings reads the unquoted comma in User as a list of
    // two strings. The unclosed group and the control bytes come before a sound group, which has
    // to survive.
    QByteArray junk = "[Settings]\nTitle=Garden\nTitle=Pond\nInterval=@Variant(\\0\\0\\0\\x7f)\n";
    junk += "Server=" + QByteArray(10 * 1024 * 1024, 's') + "\nUser=a, b\nBold=@ByteArray(1)\n";
    junk += "[Junk\n\x01\x02=\x03\n[Other]\nx=1\n";
    StoredSettings::reset();
    WindowFixture f(false);
    StoredSettings::writeRaw(junk); // the fixture starts from an empty store
    f.window->Form_Load();
    QVERIFY(f.window->state().Ready);
    QVERIFY(QStringList({"Garden", "Pond"}).contains(f.find<QLineEdit>("txtTitle")->text()));
    auto *server = f.find<QLineEdit>("txtServer");
    QCOMPARE(server->text().size(), server->maxLength()); // the box holds what it can
    QCOMPARE(f.find<QLineEdit>("txtUser")->text(), QString()); // not a text: left as designed
    QCOMPARE(f.find<ToggleCheckBox>("chkBold")->value(), 0);
    QVERIFY(!f.log().join('\n').contains("could not be read"));
    f.window->close();
    QSettings saved(StoredSettings::path(), QSettings::IniFormat);
    QCOMPARE(saved.status(), QSettings::NoError);
    saved.beginGroup("Settings");
    // every key but the two passwords, which live in the keyring
    QCOMPARE(saved.allKeys().size(), 37);
    saved.endGroup();
    QCOMPARE(saved.value("Other/x").toString(), "1"); // another part's group is left alone
    QCOMPARE(saved.value("Settings/User").toString(), QString());
    // A backup is made only of a file that could not be read, and this one could.
    QVERIFY(!QFile::exists(StoredSettings::path() + ".bak"));
}

// A file that is no settings file at all gives the defaults, with a line that says so, and
// survives the save beside the new file.
void SettingsTest::unreadableFileGivesDefaultsAndIsKept_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    QTest::newRow("binary junk") << "binary"
                                 << "binary data";
    QTest::newRow("a folder") << "folder"
                              << "it is a folder";
    QTest::newRow("mode 000") << "mode 000"
                              << "Permission denied";
}

void SettingsTest::unreadableFileGivesDefaultsAndIsKept()
{
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    const QString path = StoredSettings::path();
    const QString backup = path + ".bak";
    // The length is given because the data contains a zero byte, at which a plain string would
    // end: 21 bytes of text and 3 of junk make 24.
    const QByteArray old = kind == "binary" ? QByteArray("[Settings]\nTitle=Old\n\0\xff\x01", 24)
                                            : QByteArray("[Settings]\nTitle=Old\n");
    StoredSettings::reset();
    // An earlier run may have left the backup as a folder or as a file, and each needs its own way
    // of removal.
    QDir(backup).removeRecursively();
    QFile::remove(backup);
    WindowFixture f(false);
    QFile::remove(path); // the fixture stored its own settings
    if (kind == "folder") {
        // The inner folder gives the backup something to be recognised by after the save.
        QVERIFY(QDir().mkpath(path + "/inside"));
    } else {
        StoredSettings::writeRaw(old);
        if (kind == "mode 000")
            QVERIFY(QFile::setPermissions(path, {}));
    }
    f.window->Form_Load();
    QVERIFY(f.window->state().Ready);
    QCOMPARE(f.find<QLineEdit>("txtTitle")->text(), QString("Vuestrel-Divo"));
    QCOMPARE(f.window->pos(), QPoint(80, 80)); // the designed position, 1200 twips
    const QStringList said = f.log().filter("could not be read");
    // Exactly one line is expected, naming the path, the reason and the use of the defaults.
    QCOMPARE(said.size(), 1);
    QVERIFY2(said.first().contains(path) && said.first().contains(reason)
            && said.first().contains("defaults are in use"),
        qPrintable(said.first()));

    f.find<QLineEdit>("txtTitle")->setText("New");
    f.window->close();
    QCOMPARE(StoredSettings::read("Title").toString(), QString("New"));
    if (kind == "folder") {
        QVERIFY(QDir(backup + "/inside").exists());
    } else {
        // The kept file may still have mode 000, so the owner's rights are restored before its
        // bytes are compared.
        QFile::setPermissions(backup, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        QFile kept(backup);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), old);
    }
    QDir(backup).removeRecursively();
    QFile::remove(backup);
}

namespace {

// Presses OK in the dialog that the window is about to show, after `set` has changed it.
template<typename Dialog> void acceptNextDialog(const std::function<void(Dialog &)> &set)
{
    // This must be called before the dialog is opened: trigger() returns only after the dialog has
    // closed, and the zero timer fires inside the dialog's event loop. The lambda holds its own
    // copy of `set`, because this function has returned by then.
    QTimer::singleShot(0, [set] {
        auto *dialog = qobject_cast<Dialog *>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        set(*dialog);
        dialog->accept();
    });
}

// Saves through one of the window's ways of saving; returns the group and key the save
// wrote and the value it wrote there.
std::tuple<QString, QString> saveThrough(WindowFixture &f, const QString &how)
{
    // Only the field is changed here; the caller has to close the window before the returned value
    // can be found in the file. The other ways have saved by the time they return.
    if (how == "window exit") { // saved when the window closes
        f.find<QLineEdit>("txtTitle")->setText("New");
        return {"Settings/Title", "New"};
    }
    if (how == "Publishing") {
        acceptNextDialog<PublishingDialog>(
            [](PublishingDialog &d) { d.findChild<QCheckBox *>("chkPublic")->setChecked(true); });
        f.find<QAction>("mnuPublishing")->trigger();
        return {"Publishing/Public", "1"};
    }
    if (how == "Archive") {
        acceptNextDialog<ArchiveDialog>(
            [](ArchiveDialog &d) { d.findChild<QSpinBox *>("spnKeepDays")->setValue(12); });
        f.find<QAction>("mnuArchive")->trigger();
        return {"Archive/KeepDays", "12"};
    }
    // Whatever name is left is handled as Motion.
    acceptNextDialog<MotionDialog>(
        [](MotionDialog &d) { d.findChild<QSlider *>("sldSensitivity")->setValue(33); });
    f.find<QAction>("mnuMotion")->trigger();
    return {"Motion/Sensitivity", "33"};
}

} // namespace

// Whichever save comes first, a file that could not be read is kept byte for byte beside
// the new one, and the window's own save at exit does not put its defaults over it.
void SettingsTest::unreadableFileIsKeptByEverySave_data()
{
    QTest::addColumn<QString>("how");
    for (const char *how : {"window exit", "Publishing", "Archive", "Motion"})
        QTest::newRow(how) << QString(how);
}

void SettingsTest::unreadableFileIsKeptByEverySave()
{
    QFETCH(QString, how);
    const QString path = StoredSettings::path();
    const QString backup = path + ".bak";
    // The byte 0xE9 is an accented e in Latin-1, but followed by a space it is not valid UTF-8. It
    // alone turns an otherwise ordinary file into one that cannot be read.
    const QByteArray old("[Settings]\nServer=ftp.my-site.example\nTitle=Caf\xe9 cam\nUser=me\n");
    QFile::remove(backup);
    WindowFixture f(false);
    StoredSettings::writeRaw(old);
    f.window->Form_Load();
    QCOMPARE(f.log().filter("could not be read").size(), 1);

    const auto [key, value] = saveThrough(f, how);
    // A dialog saves when it is accepted, so the backup and the new value must exist before the
    // window closes.
    if (how != "window exit") {
        QCOMPARE(TestFiles::readAll(backup), old);
        QCOMPARE(QSettings(path, QSettings::IniFormat).value(key).toString(), value);
    }
    f.window->close(); // the window's own save, after the dialog's
    // By now the path holds a readable new file. The save at exit must neither copy that over the
    // backup nor drop the value the dialog wrote.
    QCOMPARE(TestFiles::readAll(backup), old);
    QSettings saved(path, QSettings::IniFormat);
    QCOMPARE(saved.status(), QSettings::NoError);
    QCOMPARE(saved.value(key).toString(), value);
    QFile::remove(backup);
}

// Changes fields of every kind, saves, loads a second window and saves again; the second file must
// match the first key by key.
void SettingsTest::roundTripKeepsEveryValue()
{
    WindowFixture f;
    auto *w = f.window.get();
    const QStringList texts{"txtTitle", "txtServer", "txtFolder", "txtImageFile", "txtUser",
        "txtPassword", "txtHTMLfile", "txtHTMLPsw"};
    // The added text contains a letter outside ASCII and the characters that have a meaning in an
    // INI file: comma, quotes, equals sign, semicolon and hash. The field's name in front keeps
    // the values distinct, so two swapped keys would show.
    for (const QString &name : texts)
        w->findChild<QLineEdit *>(name)->setText(name + " ä, \"x\" = ;#");
    int state = 0;
    // The boxes get 1, 2, 0 in turn, so all three states pass through the file.
    for (ToggleCheckBox *box : w->findChildren<ToggleCheckBox *>())
        box->setValue(++state % 3);
    f.find<QComboBox>("cmbFontSize")->setCurrentIndex(15);
    f.find<QComboBox>("cmbFrames")->setCurrentIndex(9);
    f.find<QComboBox>("cmbInterval")->setCurrentIndex(6);
    auto *fonts = f.find<QComboBox>("cmbFontName");
    fonts->setCurrentIndex(fonts->findText("DejaVu Serif"));
    f.find<ColorSwatch>("lblFGColor")->setColor(QColor(1, 2, 3));
    f.find<ColorSwatch>("lblBGColor")->setColor(QColor(4, 5, 6));
    f.find<ColorSwatch>("lblFrameColor")->setColor(QColor(7, 8, 9));
    w->move(123, 45);
    w->close();

    QMap<QString, QString> first;
    QSettings saved(StoredSettings::path(), QSettings::IniFormat);
    for (const QString &key : saved.allKeys())
        first[key] = saved.value(key).toString();
    // The passwords are not in the file, so they are added from the keyring under names without a
    // group.
    first["Password"] = *CredentialStore().read("Password").value;
    first["HTMLpsw"] = *CredentialStore().read("HTMLpsw").value;
    QCOMPARE(first.size(), 39);

    f.open();
    f.window->Form_Load();
    QCOMPARE(f.window->pos(), QPoint(123, 45));
    // Interval index 6 stands for 600 seconds.
    QCOMPARE(f.window->state().Interval, 600);
    f.window->close();
    QSettings again(StoredSettings::path(), QSettings::IniFormat);
    for (const QString &key : again.allKeys())
        QCOMPARE(again.value(key).toString(), first[key]);
    QCOMPARE(*CredentialStore().read("Password").value, first["Password"]);
    QCOMPARE(first["Settings/SelectedFontName"], QString("DejaVu Serif"));
    // Colours are stored as one number with red in the lowest byte: (1, 2, 3) becomes 1 + 2 * 256
    // + 3 * 65536 = 197121.
    QCOMPARE(first["Settings/FGColor"], QString::number(0x030201));
}
