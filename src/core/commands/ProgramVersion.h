#pragma once

#include <QString>

// The release of this program: major, minor and revision.
namespace ProgramVersion {

int major();
int minor();
int revision();

// "major.minor.revision" in plain decimal, as the About window shows it.
QString text();

} // namespace ProgramVersion
