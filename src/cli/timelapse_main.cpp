// vuestrel-timelapse: a video of the pictures in the Vuestrel-Divo archive. See --help.
#include "TimeLapseCommand.h"
#include "TimeLapseCommandLine.h"

#include "archive/ArchiveSettings.h"
#include "program/CoreDumps.h"
#include "program/Profile.h"
#include "program/Version.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    // Reading its group loads the whole settings file, which may still hold an older
    // run's plain password.
    CoreDumps::forbidUnlessAllowed();
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("vuestrel-timelapse"));
    QCoreApplication::setApplicationVersion(QStringLiteral(VD_VERSION));
    // The profile decides which settings are read, so it is taken before they are.
    QStringList arguments = app.arguments();
    if (const QString refused = Profile::use(Profile::takeFromArguments(arguments));
        !refused.isEmpty()) {
        std::fputs(qPrintable(refused + u'\n'), stderr);
        return 2;
    }
    const TimeLapseCommandLine::Parsed parsed
        = TimeLapseCommandLine::parse(arguments, ArchiveSettings::read());
    if (!parsed.line) {
        std::fputs(qPrintable(parsed.message + u'\n'), parsed.exitCode ? stderr : stdout);
        return parsed.exitCode;
    }
    return TimeLapseCommand(*parsed.line).exec();
}
