/*
 * Holds the table of settings and derives from it the order in which they are saved. Both lists
 * are built on first use and stay unchanged; building the save order calls keys(), so the table
 * always exists first. Since the table is never altered, the pointers that find returns stay valid
 * while the program runs.
 */
#include "SettingsTable.h"

namespace SettingsTable {

namespace {

using K = SettingKind;

std::vector<SettingKey> makeKeys()
{
    // Columns are key, kind, holder in the window and default text. The holder cannot be worked
    // out from the key: "TopOption" belongs to "chkTopCaption", and "HTMLpsw" differs in case from
    // "txtHTMLPsw". Defaults are texts that go through the same conversion as stored ones, so
    // colours are decimal: "255" is 0x0000FF, pure red.
    return {
        {"MainLeft", K::Position, "MainLeft", "1200"},
        {"MainTop", K::Position, "MainTop", "1200"},
        {"Interval", K::Whole32, "Interval", "60"},
        {"Layout", K::Whole16, "Layout", "3"},
        {"ImageCount", K::Whole32, "ImageCount", "0"},
        {"SettingsIndex", K::Whole32, "SettingsIndex", "2"},
        {"iWidth", K::Whole32, "iWidth", "160"},
        {"iHeight", K::Whole32, "iHeight", "120"},
        {"FGColor", K::Colour, "lblFGColor", "0"},
        {"BGColor", K::Colour, "lblBGColor", "65535"},
        {"FrameColor", K::Colour, "lblFrameColor", "255"},
        {"Title", K::Text, "txtTitle", "Vuestrel-Divo"},
        {"Server", K::Text, "txtServer", "ftp.example.com"},
        {"Folder", K::Text, "txtFolder", "/folder/"},
        {"ImageFile", K::Text, "txtImageFile", "vuestrellite.jpg"},
        {"User", K::Text, "txtUser", "name"},
        {"Password", K::ProtectedText, "txtPassword", "tulipzoo"},
        {"HTMLfile", K::Text, "txtHTMLfile", "vuestrellite.htm"},
        {"HTMLpsw", K::ProtectedText, "txtHTMLPsw", ""},
        {"EnableFTP", K::Check, "chkEnableFTP", "1"},
        {"EnableCaption", K::Check, "chkEnableCaption", "1"},
        {"Bold", K::Check, "chkBold", "1"},
        {"Italic", K::Check, "chkItalic", "0"},
        {"UnderScore", K::Check, "chkUnderScore", "0"},
        {"Transparent", K::Check, "chkTransparent", "0"},
        {"TopOption", K::Check, "chkTopCaption", "1"},
        {"BottomOption", K::Check, "chkBottomCaption", "1"},
        {"FrameOption", K::Check, "chkFrame", "1"},
        {"Centered", K::Check, "chkCentered", "1"},
        {"Split", K::Check, "chkSplit", "1"},
        {"Silent", K::Check, "chkSilent", "0"},
        {"RemovePH", K::Check, "chkRemovePH", "1"},
        {"TestMode", K::Check, "chkTestMode", "0"},
        {"SingleShot", K::Check, "chkSingleShot", "1"},
        {"Reverse", K::Check, "chkReverse", "1"},
        {"SelectedFontName", K::Text, "SelectedFontName", "Arial"},
        {"FontSizeIndex", K::Index, "cmbFontSize", "4"},
        {"IntervalIndex", K::Index, "cmbInterval", "0"},
        {"FramesIndex", K::Index, "cmbFrames", "0"},
    };
}

QStringList makeSaveOrder()
{
    QStringList order{"MainLeft", "MainTop", "Interval", "Layout", "ImageCount", "SettingsIndex",
        "iWidth", "iHeight"};
    // Check boxes are picked up from the table in table order, so a new one joins the save order
    // by itself. A new key of another kind must be added by hand to one of the two lists around
    // this loop, or it is missing from the order.
    for (const SettingKey &k : keys()) {
        if (k.kind == SettingKind::Check)
            order << k.key;
    }
    order << "SelectedFontName"
          << "FontSizeIndex"
          << "IntervalIndex"
          << "FramesIndex"
          << "FGColor"
          << "BGColor"
          << "FrameColor"
          << "Title"
          << "Server"
          << "Folder"
          << "ImageFile"
          << "User"
          << "Password"
          << "HTMLfile"
          << "HTMLpsw";
    return order;
}

} // namespace

const std::vector<SettingKey> &keys()
{
    static const std::vector<SettingKey> table = makeKeys();
    return table;
}

const SettingKey *find(const QString &key)
{
    for (const SettingKey &k : keys()) {
        // The comparison is case-sensitive, so "htmlpsw" does not find "HTMLpsw"; an unknown key
        // ends in nullptr, which callers must check.
        if (k.key == key)
            return &k;
    }
    return nullptr;
}

const QStringList &saveOrder()
{
    static const QStringList order = makeSaveOrder();
    return order;
}

} // namespace SettingsTable
