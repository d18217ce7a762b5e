/*
 * Checks that, with no keyring to hold them, newly typed passwords are dropped when the window
 * closes, while the other settings are still saved.
 */
#include "NoKeyringTest.h"

#include "WindowFixture.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QTest>

void NoKeyringTest::passwordsAreNeverWrittenInTheClear()
{
    WindowFixture f(true, {{"Password", "old-plain"}});
    QCOMPARE(f.find<QLineEdit>("txtPassword")->text(), QString("old-plain"));
    // The log runs newest first, so the line about the keyring, written after the start line,
    // comes first.
    const QStringList log = f.log();
    QCOMPARE(log.size(), 2);
    QVERIFY(log.last().startsWith("Started "));
    QCOMPARE(log.first(), QString("No keyring available: passwords are not kept between runs"));

    f.find<QLineEdit>("txtPassword")->setText("new-secret");
    f.find<QLineEdit>("txtHTMLPsw")->setText("page-secret");
    f.window->close();
    QFile file(StoredSettings::path());
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray saved = file.readAll();
    QVERIFY(!saved.contains("new-secret"));
    QVERIFY(!saved.contains("page-secret"));
    QCOMPARE(StoredSettings::read("Password").toString(), QString("old-plain")); // kept as it was
    // This password had no stored value before, so there is nothing to keep.
    QVERIFY(!StoredSettings::read("HTMLpsw").isValid());
    QCOMPARE(
        StoredSettings::read("Title").toString(), QString("Vuestrel-Divo")); // the rest is saved
}
