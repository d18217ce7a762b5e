// vuestrel-timelapse: a video of the pictures in the Vuestrel-Divo archive. See --help.
#include "TimeLapseCommand.h"
#include "TimeLapseCommandLine.h"

#include "archive/ArchiveSettings.h"
#include "program/Version.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("vuestrel-timelapse"));
    QCoreApplication::setApplicationVersion(QStringLiteral(VD_VERSION));
    const TimeLapseCommandLine::Parsed parsed
        = TimeLapseCommandLine::parse(app.arguments(), ArchiveSettings::read());
    if (!parsed.line) {
        std::fputs(qPrintable(parsed.message + u'\n'), parsed.exitCode ? stderr : stdout);
        return parsed.exitCode;
    }
    return TimeLapseCommand(*parsed.line).exec();
}
