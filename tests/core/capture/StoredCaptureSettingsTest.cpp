/*
 * Checks how stored setting texts become CaptureOptions. Each table row holds some stored texts,
 * the name of one option and the value expected of it; convert() feeds the texts to
 * StoredCaptureSettings::fromTexts() and field() picks the option out for the comparison. The last
 * test goes through the real settings store and CredentialStore instead, and its steps depend on
 * their order because the keyring keeps its entry from one call to the next.
 */
#include "StoredCaptureSettingsTest.h"

#include "StoredFixtures.h"

#include "capture/StoredCaptureSettings.h"
#include "settings/CredentialStore.h"
#include "settings/DesignedControls.h"

#include <QFontDatabase>
#include <QTest>

using Values = CaptureOptions;

namespace {

// Marks a stored value that cannot be read as text. convert() answers nullopt for it, which keeps
// that case apart from an empty text.
const QString NotText = QStringLiteral("<not text>");

// A key the row does not mention takes its own default text, so an empty Stored gives the default
// options.
Values convert(const fixture::Stored &stored)
{
    // The return type is spelled out because one branch returns nullopt and the other a QString,
    // which the compiler could not bring together itself.
    return StoredCaptureSettings::fromTexts([&](const SettingKey &key) -> std::optional<QString> {
        const QString text = stored.value(key.key, key.defaultText);
        if (text == NotText)
            return std::nullopt;
        return text;
    });
}

// The names belong to this table and are not the stored keys: "frameSize" is set through
// FramesIndex. An unknown name gives a text no row expects, so a misspelt row fails instead of
// comparing two empty variants.
QVariant field(const Values &v, const QString &name)
{
    const CaptionOptions &c = v.caption;
    const QHash<QString, QVariant> fields{{"captionEnabled", v.captionEnabled}, {"top", c.topLine},
        {"bottom", c.bottomLine}, {"split", c.split}, {"reverse", c.reverse},
        {"centered", c.centered}, {"transparent", c.transparent}, {"frameOn", c.frameOn},
        {"frameSize", c.frameSize}, {"fontName", c.fontName}, {"fontSize", int(c.fontSize)},
        {"bold", c.bold}, {"italic", c.italic}, {"underline", c.underline}, {"text", c.textColor},
        {"band", c.bandColor}, {"frame", c.frameColor}, {"title", v.caption.title},
        {"imageFile", v.imageFile}, {"htmlFile", v.htmlFile}, {"width", v.iWidth},
        {"height", v.iHeight}, {"ftp", v.enableFtp}, {"server", v.server}, {"folder", v.folder},
        {"user", v.user}, {"password", v.password}};
    return fields.value(name, QStringLiteral("<no such field>"));
}

} // namespace

void StoredCaptureSettingsTest::conversions_data()
{
    QTest::addColumn<fixture::Stored>("stored");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QVariant>("expected");

    const auto row = [](const char *name, fixture::Stored stored, const char *f, QVariant v) {
        QTest::newRow(name) << stored << QString::fromLatin1(f) << v;
    };
    // Expected for a band or frame colour that cannot be used.
    const QColor swatch = DesignedControls::swatchColor();
    row("default: captions on", {}, "captionEnabled", true);
    row("default: split", {}, "split", true);
    row("default: reverse", {}, "reverse", true);
    row("default: frame 2", {}, "frameSize", 2);
    row("default: 10 pt", {}, "fontSize", 10);
    row("default: black text", {}, "text", QColor(Qt::black));
    row("default: yellow band", {}, "band", QColor(255, 255, 0));
    row("default: red frame", {}, "frame", QColor(255, 0, 0));
    row("default: title", {}, "title", "Vuestrel-Divo");
    row("default: upload on", {}, "ftp", true);
    row("default: password", {}, "password", "tulipzoo");
    // Check values are rounded before they are judged, 0.6 to 1; 2 and 5 both come out as off.
    row("check 2 (grey) is off", {{"Bold", "2"}}, "bold", false);
    row("check 5 refused", {{"TopOption", "5"}}, "top", false);
    row("check 0.6 rounds to on", {{"Italic", "0.6"}}, "italic", true);
    // Captions are on by default, so off here can only come from the stored 2.
    row("caption enabled only at 1", {{"EnableCaption", "2"}}, "captionEnabled", false);
    // The option holds the list entry, not its index: index 1 gives 4, 3 gives 8 and 9 gives 20.
    row("frames index 3", {{"FramesIndex", "3"}}, "frameSize", 8);
    row("frames last entry", {{"FramesIndex", "9"}}, "frameSize", 20);
    // Index 10 is one past the last entry. It gives 0, neither the last entry nor the default 2,
    // as do -1 and a text.
    row("frames past the list", {{"FramesIndex", "10"}}, "frameSize", 0);
    row("frames none selected", {{"FramesIndex", "-1"}}, "frameSize", 0);
    row("frames not a number", {{"FramesIndex", "two"}}, "frameSize", 0);
    row("font size last entry", {{"FontSizeIndex", "15"}}, "fontSize", 36);
    row("font size past the list", {{"FontSizeIndex", "16"}}, "fontSize", 0);
    // Names are matched with their case: one that differs only there comes out empty, like an
    // unknown font.
    row("installed font name in other case", {{"SelectedFontName", "liberation sans"}}, "fontName",
        "");
    row("font with no stand-in", {{"SelectedFontName", "No Such Font"}}, "fontName", "");
    // Added only where Arial is missing, so the number of rows differs between machines.
    if (!QFontDatabase::families().contains("Arial")) // fonts-liberation2 stands in for it
        row("default face not installed: its stand-in", {}, "fontName", "Liberation Sans");
    row("font name designed entry", {{"SelectedFontName", "MS Sans Serif"}}, "fontName",
        "MS Sans Serif");
    // Takes the first family this machine lists; with no fonts at all it falls back to the name
    // the row above shows to be accepted.
    const QString installed = QFontDatabase::families().value(0, QStringLiteral("MS Sans Serif"));
    QTest::newRow("font name installed")
        << fixture::Stored{{"SelectedFontName", installed}} << "fontName" << QVariant(installed);
    // An unreadable text colour becomes white, not the default black, while band and frame fall
    // back to the swatch.
    row("text colour not a number", {{"FGColor", "blue"}}, "text", QColor(Qt::white));
    // 16777216 is 0x1000000, one more than three colour bytes can hold.
    row("band colour out of range", {{"BGColor", "16777216"}}, "band", swatch);
    row("frame colour not text", {{"FrameColor", NotText}}, "frame", swatch);
    // 16711680 is 0xFF0000. Blue is the high byte in this order, so the result is pure blue, where
    // an RGB reading would give red.
    row("frame colour BGR order", {{"FrameColor", "16711680"}}, "frame", QColor(0, 0, 255));
    row("width not a number", {{"iWidth", "wide"}}, "width", 0);
    // A half goes to the even neighbour: 240.5 becomes 240, where rounding up would give 241.
    row("height half to even", {{"iHeight", "240.5"}}, "height", 240);
    // Empty, not the default title: the default is for a missing key only.
    row("title not text", {{"Title", NotText}}, "title", "");
    row("title", {{"Title", "Garden"}}, "title", "Garden");
    row("upload off", {{"EnableFTP", "0"}}, "ftp", false);
    // The window's text box takes 32,767 characters; a longer stored title is cut there.
    const QString longest(DesignedControls::textBoxMaxLength, u'T');
    QTest::newRow("title at the box's length")
        << fixture::Stored{{"Title", longest}} << "title" << QVariant(longest);
    QTest::newRow("title past the box's length")
        << fixture::Stored{{"Title", longest + QStringLiteral("cut")}} << "title"
        << QVariant(longest);
}

void StoredCaptureSettingsTest::conversions()
{
    QFETCH(fixture::Stored, stored);
    QFETCH(QString, field);
    QFETCH(QVariant, expected);
    // The local variable hides the function field(), hence the leading colons.
    QCOMPARE(::field(convert(stored), field), expected);
}

// The real settings file and the real keyring: a password in the keyring wins over a plain
// one left in the file, which is still taken while the keyring holds none. The settings
// come without it: it is read only when an upload needs it.
void StoredCaptureSettingsTest::readsStoreAndKeyring()
{
    fixture::storeSettings(
        {{"Title", "Über"}, {"FramesIndex", "1"}, {"Password", "plain"}, {"ImageFile", "cam.jpg"}});
    const CredentialStore keyring;
    // An entry left by an earlier run would win over the plain password and break the first
    // readPassword() check.
    keyring.remove(QStringLiteral("Password"));
    Values v = StoredCaptureSettings::read();
    QCOMPARE(v.caption.title, QStringLiteral("Über"));
    QCOMPARE(v.caption.frameSize, 4);
    QCOMPARE(v.imageFile, QStringLiteral("cam.jpg"));
    // A password is stored at this point, yet read() leaves the option empty.
    QCOMPARE(v.password, QString());
    QCOMPARE(StoredCaptureSettings::readPassword(), QStringLiteral("plain"));

    // Without a keyring only the rest is skipped; the checks above have already run.
    if (!keyring.write(QStringLiteral("Password"), QStringLiteral("from keyring")))
        QSKIP("no keyring reachable (run through scripts/test)");
    // Read and remove come before the comparison, since a failing QCOMPARE returns at once and
    // would leave the entry in the keyring.
    const QString password = StoredCaptureSettings::readPassword();
    keyring.remove(QStringLiteral("Password"));
    QCOMPARE(password, QStringLiteral("from keyring"));
}
