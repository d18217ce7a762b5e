#pragma once

#include <QString>

// Where the program's read-only data (the default sounds) lies. An installed copy has its
// executables in <prefix>/bin and its data in <prefix>/share/vuestrel-divo; a copy run from
// the build tree keeps the data beside the executables.
namespace ProgramData {

inline constexpr char InstalledFolderName[] = "vuestrel-divo";

// True when programFolder is the bin folder of an installed copy.
bool installed(const QString &programFolder);

// The data folder for the executables in programFolder.
QString folder(const QString &programFolder);

} // namespace ProgramData
