#pragma once

#include <QString>
#include <QStringList>

#include <vector>

enum class SettingKind {
    Position, // window edge in twips, single precision
    Whole32, // 32-bit signed integer
    Whole16, // 16-bit signed integer
    Colour, // 0x00BBGGRR
    Check, // check box state 0, 1 or 2
    Index, // selected list entry, -1 for none
    Text, // text as typed
    ProtectedText, // a password: kept in the desktop keyring, never in the settings file
};

// One stored setting: its key, kind, default text and what holds it in the window.
struct SettingKey
{
    QString key;
    SettingKind kind;
    QString boundTo; // a control's object name, a program state item, or the window edge
    QString defaultText;
};

namespace SettingsTable {

// Every setting, in the order they are loaded.
const std::vector<SettingKey> &keys();
const SettingKey *find(const QString &key);

// The keys in the order they are saved.
const QStringList &saveOrder();

// What holds the value that is saved under "SelectedFontName": the font list's selection,
// not the name that was loaded.
inline const QString SavedFontSource = QStringLiteral("cmbFontName");

} // namespace SettingsTable
