#pragma once

#include <QString>

namespace WorkingFolder {

// The folder the program's own files (picture, page, sounds, updater files) live in:
// the program's folder when it is a writable build-tree folder, else the per-user data
// folder, which is created when missing. An installed copy never writes beside itself,
// even where it could (run as root, /usr/bin is writable): those files would belong to no
// package and outlive its removal.
QString choose(const QString &programFolder);

// Copies the program's default sound files from its data folder into folder where they
// are not there yet, so a user can replace them there.
void provideDefaults(const QString &programFolder, const QString &folder);

} // namespace WorkingFolder
