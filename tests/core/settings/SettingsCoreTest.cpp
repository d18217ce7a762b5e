/*
 * Tests the settings layer from the key table up to the keyring. The first tests check the table
 * and the text conversions, which touch no file. The store tests write an INI file at the path
 * QSettings gives for the user, open a SettingsStore on it and then look at the values or the
 * file's permissions. They share that one path, so each prepares the file it needs. The keyring
 * test needs a session bus and is skipped without one.
 */
#include "SettingsCoreTest.h"

#include "settings/CredentialStore.h"
#include "settings/SettingsConversion.h"
#include "settings/SettingsStore.h"
#include "settings/SettingsTable.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QSettings>
#include <QTest>

#include <sys/stat.h>

using namespace SettingsConversion;

void SettingsCoreTest::everyKeyLoadedAndSavedOnce()
{
    const auto &keys = SettingsTable::keys();
    QCOMPARE(int(keys.size()), 39);
    QSet<QString> names;
    for (const SettingKey &k : keys)
        names.insert(k.key);
    // As many distinct names as keys means no name occurs twice. The save order has the same set
    // and the same length, so it is a permutation of the keys.
    QCOMPARE(names.size(), 39);
    const QStringList &order = SettingsTable::saveOrder();
    QCOMPARE(QSet<QString>(order.begin(), order.end()), names);
    QCOMPARE(order.size(), 39);
    QCOMPARE(order.first(), QString("MainLeft"));
    QCOMPARE(order.last(), QString("HTMLpsw"));
}

void SettingsCoreTest::wholeNumbers_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("locale");
    QTest::addColumn<int>("expected"); // INT_MIN: refused
    // Stands for "no value" in the expected column, so no row can expect INT_MIN as a real result.
    const int refused = std::numeric_limits<int>::min();
    const int w32 = int(SettingKind::Whole32), w16 = int(SettingKind::Whole16);
    const int check = int(SettingKind::Check), index = int(SettingKind::Index);
    const int colour = int(SettingKind::Colour);
    QTest::newRow("plain") << w32 << "600"
                           << "en_US" << 600;
    QTest::newRow("negative") << w32 << "-12"
                              << "en_US" << -12;
    QTest::newRow("blanks around") << w32 << " 42 "
                                   << "en_US" << 42;
    // A half goes to the even neighbour: 2.5 gives 2 here, and 3.5 gives 4 in the next row.
    QTest::newRow("half to even down") << w32 << "2.5"
                                       << "en_US" << 2;
    QTest::newRow("half to even up") << w32 << "3.5"
                                     << "en_US" << 4;
    QTest::newRow("user's decimal comma") << w32 << "3,5"
                                          << "de_DE" << 4;
    QTest::newRow("grouping refused") << w32 << "1,200"
                                      << "en_US" << refused;
    QTest::newRow("not a number") << w32 << "abc"
                                  << "en_US" << refused;
    QTest::newRow("empty") << w32 << ""
                           << "en_US" << refused;
    // One above the 32-bit maximum: it must be refused, not wrapped or clamped.
    QTest::newRow("32-bit overflow") << w32 << "2147483648"
                                     << "en_US" << refused;
    QTest::newRow("16-bit top") << w16 << "32767"
                                << "en_US" << 32767;
    QTest::newRow("16-bit overflow") << w16 << "32768"
                                     << "en_US" << refused;
    QTest::newRow("check grey") << check << "2"
                                << "en_US" << 2;
    QTest::newRow("check 5") << check << "5"
                             << "en_US" << refused;
    // Rounding comes before the range check, so 1.5 becomes the permitted 2.
    QTest::newRow("check 1.5 rounds to 2") << check << "1.5"
                                           << "en_US" << 2;
    QTest::newRow("index none") << index << "-1"
                                << "en_US" << -1;
    QTest::newRow("index -2") << index << "-2"
                              << "en_US" << refused;
    QTest::newRow("colour white") << colour << "16777215"
                                  << "en_US" << 0xFFFFFF;
    QTest::newRow("colour too big") << colour << "16777216"
                                    << "en_US" << refused;
    QTest::newRow("colour negative") << colour << "-1"
                                     << "en_US" << refused;
    QTest::newRow("infinity") << w32 << "inf"
                              << "en_US" << refused;
}

void SettingsCoreTest::wholeNumbers()
{
    QFETCH(int, kind);
    QFETCH(QString, text);
    QFETCH(QString, locale);
    QFETCH(int, expected);
    const std::optional<qint32> value = toWhole(SettingKind(kind), text, QLocale(locale));
    if (expected == std::numeric_limits<int>::min())
        QVERIFY(!value);
    else
        QCOMPARE(value, std::optional<qint32>(expected));
}

void SettingsCoreTest::positionsUseTheUsersDecimalSeparator()
{
    QCOMPARE(positionText(1200.f, QLocale("en_US")), QString("1200"));
    // Below 2^24, so the float holds it exactly; all seven digits must appear, without grouping or
    // an exponent.
    QCOMPARE(positionText(1234567.f, QLocale("en_US")), QString("1234567"));
    QCOMPARE(positionText(1234.5f, QLocale("de_DE")), QString("1234,5"));
    QCOMPARE(toPosition("1234,5", QLocale("de_DE")), std::optional<float>(1234.5f));
    // A double can hold 1e40 but a float ends near 3.4e38, so it is refused and does not become
    // infinity.
    QVERIFY(!toPosition("1e40", QLocale("en_US")));
}

void SettingsCoreTest::colourRefIsRedInTheLowestByte()
{
    // 65535 is 0x00FFFF: red and green are full and blue is 0, which gives yellow.
    QCOMPARE(fromColorRef(65535), QColor(255, 255, 0));
    QCOMPARE(fromColorRef(255), QColor(255, 0, 0));
    QCOMPARE(toColorRef(QColor(1, 2, 3)), 0x030201);
}

namespace {

// Lets QSettings work out the path, so the tests follow wherever the user's configuration folder
// is set for this run.
QString settingsPath()
{
    return QSettings(QSettings::IniFormat, QSettings::UserScope, "Vuestrel-Divo", "Vuestrel-Divo")
        .fileName();
}

// Replaces the whole settings file. The QFile closes on return, so the bytes are written out
// before a store opens it.
void writeFile(const QByteArray &content)
{
    // QFile creates no missing folders.
    QDir().mkpath(QFileInfo(settingsPath()).path());
    QFile file(settingsPath());
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
}

} // namespace

void SettingsCoreTest::storeReadsWhatItCanFromAHostileFile()
{
    QByteArray junk = "[Settings]\nTitle=first\nTitle=second\n";
    junk += "Interval=@Variant(\\0\\0\\0\\x7f\\0\\0\\0\\x1)\nLayout=@ByteArray(12)\n";
    junk += "Server=a, b\nUser=" + QByteArray(10 * 1024 * 1024, 'u') + "\n";
    // The length is passed because the data starts with a NUL byte, which would otherwise end the
    // string at once.
    junk += QByteArray("\x00\xff\xfe[Settings\n", 12) + QByteArray(4096, '\x01')
        + "\n[Other]\nx=1\n";
    writeFile(junk);
    SettingsStore store;
    QCOMPARE(store.read("Interval").presence, SettingsStore::Presence::Absent); // undecodable
    QCOMPARE(store.read("Layout").presence, SettingsStore::Presence::NotText);
    QCOMPARE(store.read("Server").presence, SettingsStore::Presence::NotText); // a list
    // The 10 MiB value must come back whole.
    QCOMPARE(store.read("User").text.size(), 10 * 1024 * 1024);
    // Title stands twice in the file; the test asks for a text and leaves open which one wins.
    QCOMPARE(store.read("Title").presence, SettingsStore::Presence::Text);
    QCOMPARE(store.read("Folder").presence, SettingsStore::Presence::Absent);
}

void SettingsCoreTest::storeKeepsOnlyOurKeys()
{
    writeFile("[Settings]\nTitle=t\nJunk=1\n[Other]\nx=1\n");
    {
        SettingsStore store(SettingsStore::Access::Write);
        store.write("Server", "host");
        // Title comes from the file and Server was just written: both stay, while Junk goes. The
        // [Other] group lies outside the section and is left alone.
        store.keepOnly({"Title", "Server"});
        QVERIFY(store.sync());
    }
    QSettings check(settingsPath(), QSettings::IniFormat);
    QCOMPARE(check.allKeys(), QStringList({"Other/x", "Settings/Server", "Settings/Title"}));
    SettingsStore store(SettingsStore::Access::Write);
    QVERIFY(store.removeSection());
    // The section is already gone, so the second call reports that there was nothing to remove.
    QVERIFY(!store.removeSection());
}

// Without a keyring the file can hold a plain password: nobody but its owner may read it,
// whether the save creates it or finds it readable by all.
void SettingsCoreTest::storeWritesAnOwnerOnlyFile_data()
{
    QTest::addColumn<bool>("existed");
    QTest::newRow("created by the save") << false;
    QTest::newRow("was readable by all") << true;
}

void SettingsCoreTest::storeWritesAnOwnerOnlyFile()
{
    QFETCH(bool, existed);
    // Other tests leave a file at this path, which would spoil the "created by the save" row.
    QFile::remove(settingsPath());
    if (existed) {
        writeFile("[Settings]\nTitle=t\n");
        QVERIFY(QFile::setPermissions(settingsPath(),
            QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                | QFileDevice::ReadOther));
    }
    SettingsStore store(SettingsStore::Access::Write);
    store.write("Password", "plain");
    QVERIFY(store.sync());

    // The six permission bits of group and others; not one may be set after the save.
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup
        | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::WriteOther
        | QFileDevice::ExeOther;
    const QFileDevice::Permissions mode = QFileInfo(settingsPath()).permissions();
    QCOMPARE(mode & others, QFileDevice::Permissions());
    QVERIFY(mode.testFlags(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    QCOMPARE(QSettings(settingsPath(), QSettings::IniFormat).value("Settings/Password"),
        QVariant("plain"));
}

// Qt writes pending changes by itself whenever the event loop runs, as it does while a save
// waits for the keyring (which may ask the user for a new keyring's password): the file is
// the owner's alone from the moment it exists.
void SettingsCoreTest::fileIsPrivateWhileTheSaveWaits()
{
    QFile::remove(settingsPath());
    // With umask 022 a file created with mode 0666 ends up as 0644, readable by all. The private
    // mode must therefore come from the store and not from the environment. The umask holds for
    // the whole process, hence the restore at the end.
    const mode_t before = umask(022);
    {
        SettingsStore store(SettingsStore::Access::Write);
        store.write("Title", "t");
        // Gives Qt the chance to write the pending change without a call to sync().
        QCoreApplication::processEvents();
        QVERIFY(QFileInfo::exists(settingsPath()));
        QCOMPARE(QFileInfo(settingsPath()).permissions()
                & (QFileDevice::ReadGroup | QFileDevice::ReadOther),
            QFileDevice::Permissions());
        QCOMPARE(
            QSettings(settingsPath(), QSettings::IniFormat).value("Settings/Title"), QVariant("t"));
    }
    umask(before);
}

void SettingsCoreTest::keyringRoundTrip()
{
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        QSKIP("no session bus: run through scripts/test, which starts a keyring");
    const CredentialStore keyring;
    // Clears what an earlier run may have left; the result is ignored because there may be nothing
    // to remove.
    keyring.remove("Password");
    const CredentialStore::Read missing = keyring.read("Password");
    // A keyring that answers without an entry must be told apart from one that cannot be reached.
    QVERIFY(missing.keyringReachable);
    QVERIFY(!missing.value);
    // The spaces and the non-ASCII letter must survive the round trip.
    QVERIFY(keyring.write("Password", "tulip zoo é"));
    QCOMPARE(keyring.read("Password").value, std::optional<QString>("tulip zoo é"));
    QVERIFY(keyring.remove("Password"));
    QVERIFY(!keyring.read("Password").value);
}
