/*
 * Turns the build's version macros into functions; text() joins them, so 2, 5 and 1 give "2.5.1".
 */
#include "ProgramVersion.h"

#include "program/Version.h"

namespace ProgramVersion {

int major()
{
    return VD_VERSION_MAJOR;
}

int minor()
{
    return VD_VERSION_MINOR;
}

int revision()
{
    return VD_VERSION_PATCH;
}

QString text()
{
    return QStringLiteral("%1.%2.%3").arg(major()).arg(minor()).arg(revision());
}

} // namespace ProgramVersion
