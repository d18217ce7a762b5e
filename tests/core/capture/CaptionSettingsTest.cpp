/*
 * Checks that the caption extras survive being stored and read back, and that stored values which
 * cannot be used give way to the defaults. The round trip writes through CaptionSettings and then
 * looks at the raw text in the file; the table test goes the other way, writing raw text and
 * looking at what CaptionSettings::read makes of it. Both use the one file at
 * SettingsFile::path(), so each has to start without it.
 */
#include "CaptionSettingsTest.h"

#include "StoredFixtures.h"

#include "capture/CaptionSettings.h"
#include "capture/StoredCaptureSettings.h"
#include "settings/DesignedControls.h"
#include "settings/SettingsFile.h"

#include <QFile>
#include <QSettings>
#include <QTest>

namespace {

// Gives one member as a QVariant, so that a single table can cover members of different types. An
// unknown name gives a text that no row expects, so a misspelt field fails its row instead of
// passing unnoticed.
QVariant field(const CaptionExtras &e, const QString &name)
{
    const QHash<QString, QVariant> fields{{"edge", int(e.edge)}, {"colour", e.edgeColor},
        {"opacity", e.bandOpacity}, {"format", e.dateTimeFormat}, {"second", e.secondLine}};
    return fields.value(name, QStringLiteral("<no such field>"));
}

} // namespace

// Qt Test calls init() before each test function and again for each data row. A key stored by one
// row therefore cannot reach the next, and the default rows find nothing stored.
void CaptionSettingsTest::init()
{
    QFile::remove(SettingsFile::path());
}

// The group is written beside the window's section and leaves every key of it as it was;
// the command's reading of the stored settings carries it to the cycle.
void CaptionSettingsTest::roundTripBesideTheWindowsKeys()
{
    fixture::storeSettings({{"Title", "Garden"}, {"FGColor", "255"}});
    const QSettings before(SettingsFile::path(), QSettings::IniFormat);
    QStringList windowKeys;
    for (const QString &key : before.allKeys())
        windowKeys << key + u'=' + before.value(key).toString();

    CaptionExtras e;
    e.edge = CaptionExtras::TextEdge::Shadow;
    e.edgeColor = QColor(0, 0, 255);
    e.bandOpacity = 40;
    e.dateTimeFormat = QStringLiteral("yyyy-MM-dd HH:mm");
    e.secondLine = QStringLiteral("Harbour, 12 °C");
    QVERIFY(CaptionSettings::write(e));
    QCOMPARE(CaptionSettings::read(), e);
    QCOMPARE(StoredCaptureSettings::read().caption.extras, e);

    QSettings after(SettingsFile::path(), QSettings::IniFormat);
    QCOMPARE(after.value("Caption/Outline").toString(), QStringLiteral("2"));
    // Blue sits in the high byte of the stored number: 255 * 65536 = 16711680.
    QCOMPARE(after.value("Caption/OutlineColor").toString(), QStringLiteral("16711680"));
    QCOMPARE(after.value("Caption/BandOpacity").toString(), QStringLiteral("40"));
    // Inside a group allKeys() leaves out the group's name, so it is put back in front to match
    // the list taken from the whole file before the write.
    after.beginGroup("Settings");
    QStringList kept;
    for (const QString &key : after.allKeys())
        kept << "Settings/" + key + u'=' + after.value(key).toString();
    QCOMPARE(kept, windowKeys);
}

void CaptionSettingsTest::storedValues_data()
{
    QTest::addColumn<fixture::Stored>("stored"); // keys of the group "Caption"
    QTest::addColumn<QString>("field");
    QTest::addColumn<QVariant>("expected");
    const auto row = [](const char *name, fixture::Stored stored, const char *f, QVariant v) {
        QTest::newRow(name) << stored << QString::fromLatin1(f) << v;
    };
    row("default: no edge", {}, "edge", 0);
    row("default: black edge", {}, "colour", QColor(Qt::black));
    row("default: solid band", {}, "opacity", 100);
    row("default: the locale's date", {}, "format", "");
    row("default: no second line", {}, "second", "");
    row("outline", {{"Outline", "1"}}, "edge", 1);
    row("edge past the choices", {{"Outline", "3"}}, "edge", 0);
    row("edge not a number", {{"Outline", "shadow"}}, "edge", 0);
    row("edge colour BGR order", {{"OutlineColor", "16711680"}}, "colour", QColor(0, 0, 255));
    // The largest 24-bit colour is 16777215; this is one more.
    row("edge colour out of range", {{"OutlineColor", "16777216"}}, "colour", QColor(Qt::black));
    row("edge colour negative", {{"OutlineColor", "-1"}}, "colour", QColor(Qt::black));
    row("no band", {{"BandOpacity", "0"}}, "opacity", 0);
    row("opacity past 100", {{"BandOpacity", "101"}}, "opacity", 100);
    // The number is not rounded to 50 or 51: the whole value is dropped for the default of 100.
    row("opacity with a fraction", {{"BandOpacity", "50.5"}}, "opacity", 100);
    const QString longest(DesignedControls::textBoxMaxLength, u'W');
    QTest::newRow("second line of 10,000 characters kept whole") << fixture::Stored{
        {"SecondLine", QString(10000, u'W')}} << "second" << QVariant(QString(10000, u'W'));
    // A text that is too long keeps its beginning, unlike a number out of range, which is given up
    // altogether.
    QTest::newRow("second line cut where the title is cut")
        << fixture::Stored{{"SecondLine", longest + "cut"}} << "second" << QVariant(longest);
    QTest::newRow("pattern cut where the title is cut")
        << fixture::Stored{{"DateTimeFormat", longest + "cut"}} << "format" << QVariant(longest);
}

void CaptionSettingsTest::storedValues()
{
    QFETCH(fixture::Stored, stored);
    QFETCH(QString, field);
    QFETCH(QVariant, expected);
    {
        // The braces around this object matter: its destructor writes the pending values to the
        // file, which has to happen before read() looks there.
        QSettings s(SettingsFile::path(), QSettings::IniFormat);
        for (auto it = stored.cbegin(); it != stored.cend(); ++it)
            s.setValue("Caption/" + it.key(), it.value());
    }
    // The leading :: reaches the helper at the top, whose name is hidden by the local string
    // fetched from the table.
    QCOMPARE(::field(CaptionSettings::read(), field), expected);
}
