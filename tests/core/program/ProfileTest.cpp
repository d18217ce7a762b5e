#include "ProfileTest.h"

#include "archive/ArchiveOptions.h"
#include "program/Profile.h"
#include "program/ProfileLock.h"
#include "program/WorkingFolder.h"
#include "settings/CredentialStore.h"
#include "settings/SettingsFile.h"
#include "settings/SettingsStore.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

void ProfileTest::cleanup()
{
    Profile::use(QString());
}

void ProfileTest::names_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("profile"); // empty: refused
    QTest::newRow("separate") << QStringList{"--profile", "garden"} << "garden";
    QTest::newRow("joined") << QStringList{"--profile=door_2"} << "door_2";
    QTest::newRow("digits and dash") << QStringList{"--profile", "cam-01"} << "cam-01";
    QTest::newRow("a slash") << QStringList{"--profile", "a/b"} << "";
    QTest::newRow("up a folder") << QStringList{"--profile", ".."} << "";
    QTest::newRow("a space") << QStringList{"--profile", "front door"} << "";
    QTest::newRow("empty") << QStringList{"--profile="} << "";
    QTest::newRow("name missing") << QStringList{"--profile"} << "";
    QTest::newRow("too long") << QStringList{"--profile", QString(65, 'a')} << "";
}

// A name becomes part of file names: only one that cannot leave its folder is taken, and
// the arguments are left without it.
void ProfileTest::names()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, profile);
    QStringList rest = QStringList{"clear"} + arguments;
    const QString refused = Profile::use(Profile::takeFromArguments(rest));
    QCOMPARE(rest, QStringList{"clear"});
    QCOMPARE(refused.isEmpty(), !profile.isEmpty());
    QCOMPARE(Profile::name(), profile);
}

// The default profile keeps a single camera's names; a named one gets a settings file, a
// working folder and an archive folder of its own, none inside another's.
void ProfileTest::namedProfileHasFilesOfItsOwn()
{
    QTemporaryDir program;
    const QString defaultSettings = SettingsFile::path();
    const QString defaultFolder = WorkingFolder::choose(program.path());
    const QString defaultArchive = ArchiveOptions::defaultFolder();
    QCOMPARE(QFileInfo(defaultSettings).fileName(), QString("Vuestrel-Divo.ini"));
    QCOMPARE(defaultFolder, program.path());
    // The keyring entries stored before profiles existed keep their names.
    QCOMPARE(CredentialStore::keyFor("Password"), QString("Settings/Password"));

    QCOMPARE(Profile::use("garden"), QString());
    QCOMPARE(SettingsFile::path(), QFileInfo(defaultSettings).path() + "/Vuestrel-Divo-garden.ini");
    QCOMPARE(WorkingFolder::choose(program.path()), program.path() + "/profiles/garden");
    QVERIFY(QFileInfo(program.path() + "/profiles/garden").isDir());
    QCOMPARE(ArchiveOptions::defaultFolder(), defaultArchive + "-garden");
    QCOMPARE(CredentialStore::keyFor("Password"), QString("Profiles/garden/Settings/Password"));

    QVERIFY(
        SettingsStore::save([](SettingsStore &s) { s.writeIn("Settings", "Title", "Garden"); }));
    QVERIFY(QFileInfo::exists(SettingsFile::path()));
    Profile::use(QString());
    QVERIFY(SettingsStore().read("Title").text != "Garden");
}

void ProfileTest::keyringEntriesAreTheProfiles()
{
    QCOMPARE(Profile::use("garden"), QString());
    if (!CredentialStore().write("Password", "garden-secret"))
        QSKIP("no keyring in this session");
    QCOMPARE(CredentialStore().read("Password").value, std::optional<QString>("garden-secret"));
    QCOMPARE(Profile::use("door"), QString());
    QCOMPARE(CredentialStore().read("Password").value, std::nullopt);
    Profile::use(QString());
    QVERIFY(CredentialStore().read("Password").value != std::optional<QString>("garden-secret"));
    QCOMPARE(Profile::use("garden"), QString());
    QVERIFY(CredentialStore().remove("Password"));
}

// Within one process a second open file description is refused as another process would
// be; the refusal names the holder, and letting go frees the profile.
void ProfileTest::lockIsHeldUntilReleased()
{
    QCOMPARE(Profile::use("locktest"), QString());
    ProfileLock::Taken first = ProfileLock::take("vuestrellite");
    QVERIFY2(first.lock, qPrintable(first.refusal));
    const ProfileLock::Taken second
        = ProfileLock::take("vuestrel-capture", std::chrono::milliseconds(300));
    QVERIFY(!second.lock);
    QCOMPARE(second.refusal,
        QStringLiteral("The profile \"locktest\" is in use by vuestrellite (process %1)")
            .arg(QCoreApplication::applicationPid()));
    QCOMPARE(Profile::use("other"), QString());
    QVERIFY(ProfileLock::take("vuestrellite").lock); // another profile is free
    QCOMPARE(Profile::use("locktest"), QString());
    first.lock.reset();
    QVERIFY(ProfileLock::take("vuestrellite").lock);
}
