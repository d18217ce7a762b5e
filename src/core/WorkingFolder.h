#pragma once

#include <QString>

namespace WorkingFolder {

// The folder the program's own files (picture, page, sounds, updater files) live in:
// the program's folder when it is writable, else the per-user data folder, which is
// created when missing. An installed copy in /usr cannot write beside itself.
QString choose(const QString &programFolder);

// Copies the program's default sound files into folder where they are not there yet, so a
// user can replace them there.
void provideDefaults(const QString &programFolder, const QString &folder);

} // namespace WorkingFolder
