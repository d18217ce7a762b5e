// vuestrel-capture: one capture cycle of Vuestrel-Divo without a window, for machines
// without a display and for scripts. See --help.
#include "CaptureCommand.h"
#include "CaptureCommandLine.h"

#include "program/CoreDumps.h"
#include "program/Profile.h"
#include "program/ProfileLock.h"
#include "program/Version.h"
#include "program/WorkingFolder.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <cstdio>
#include <optional>

int main(int argc, char **argv)
{
    CoreDumps::forbidUnlessAllowed();
    // Text is drawn through the platform's font system, which needs a platform even
    // where no display is.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Under cron there is no runtime folder, and Qt would warn about it on every run, so
    // cron would mail the warning every time: a private one serves for this run.
    std::optional<QTemporaryDir> runtime;
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        runtime.emplace(QDir::tempPath() + QStringLiteral("/vuestrel-capture-XXXXXX"));
        if (runtime->isValid())
            qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime->path()));
    }
    QGuiApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("vuestrel-capture"));
    QCoreApplication::setApplicationVersion(QStringLiteral(VD_VERSION));

    const CaptureCommandLine::Parsed parsed = CaptureCommandLine::parse(app.arguments());
    if (!parsed.line) {
        std::fputs(qPrintable(parsed.message + u'\n'), parsed.exitCode ? stderr : stdout);
        return parsed.exitCode;
    }
    if (const QString refused = Profile::use(parsed.line->profile); !refused.isEmpty()) {
        std::fputs(qPrintable(refused + u'\n'), stderr);
        return 2;
    }
    // One copy per profile: a run that goes on is refused at once, a single capture waits
    // for another single capture to end.
    const ProfileLock::Taken lock = ProfileLock::take(QStringLiteral("vuestrel-capture"),
        parsed.line->keepsRunning() ? std::chrono::milliseconds(0) : std::chrono::seconds(10));
    if (!lock.lock) {
        std::fputs(qPrintable(lock.refusal + u'\n'), stderr);
        return 1;
    }
    const QString folder = parsed.line->folder.isEmpty()
        ? WorkingFolder::choose(QCoreApplication::applicationDirPath())
        : QDir(parsed.line->folder).absolutePath();
    CaptureCommand command(*parsed.line, folder);
    return command.exec();
}
