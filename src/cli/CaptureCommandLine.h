#pragma once

#include "live/LiveServerOptions.h"

#include <QString>
#include <QStringList>

#include <optional>

class QCommandLineParser;

// What the user asked of the capture command.
struct CaptureCommandLine
{
    std::optional<QString> device; // overrides VUESTREL_VIDEO
    QString folder; // empty: the program's working folder
    std::optional<int> everySeconds; // repeat with this pause until interrupted
    std::optional<qint64> count; // stop after this many cycles
    bool noUpload = false;
    QString archiveFolder; // archive into this folder, absolute; empty: as the settings say
    bool onMotion = false; // capture when the picture moves instead of at once or on a clock
    std::optional<int> forSeconds; // watch for motion this long, then stop
    std::optional<LiveServerOptions> serve; // the live view's address and port
    QString profile; // null: as VUESTREL_PROFILE says

    // A run that goes on (a clock, motion, the live view) rather than one capture.
    bool keepsRunning() const { return everySeconds || onMotion || serve; }

    // How many cycles to run; 0 means until interrupted.
    qint64 cycles() const;
    // Serves the live view and takes no picture: --serve without --every, --on-motion or
    // --count.
    bool serveOnly() const { return serve && !everySeconds && !onMotion && !count; }

    struct Parsed;
    static Parsed parse(const QStringList &arguments);

private:
    static std::optional<QString> readMotionOptions(
        const QCommandLineParser &parser, CaptureCommandLine &line);
    static std::optional<LiveServerOptions> listenAt(const QString &text);
};

struct CaptureCommandLine::Parsed
{
    std::optional<CaptureCommandLine> line{}; // nullopt: exit with exitCode
    QString message{}; // for standard output (help, version) or standard error
    int exitCode = 0;
};
