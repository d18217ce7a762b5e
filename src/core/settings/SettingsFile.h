#pragma once

#include <QString>

#include <optional>

// The settings file itself, as opposed to the values in it. Reading a damaged file gives
// nothing but defaults, and a default server with "Enable FTP" on would send pictures
// somewhere the user never chose, so whoever reads the settings asks first whether the
// file can be read at all. The file can hold a plain password where there is no keyring,
// so it is kept readable by its owner only.
namespace SettingsFile {

QString path();
QString backupPath(); // where a file that could not be read is kept before a save

// Why the file cannot be read as settings; nullopt when it can, or when there is none
// (no file simply means the defaults).
std::optional<QString> problem();

// For a named profile that has no file yet, the line that says which file its settings
// will go to; until then it runs on the defaults, as a fresh installation does.
std::optional<QString> unsavedProfile();

// Moves an unreadable file out of the way (replacing an older copy there), so that a save
// writes a fresh one without losing what the user may still want back.
bool setAside();

// Creates the file empty when it is missing and makes it readable and writable by its
// owner only; a save then keeps that mode.
void makePrivate();

} // namespace SettingsFile
