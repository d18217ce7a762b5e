#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// What the user asked of the capture command.
struct CaptureCommandLine
{
    std::optional<QString> device; // overrides VUESTREL_VIDEO
    QString folder; // empty: the program's working folder
    std::optional<int> everySeconds; // repeat with this pause until interrupted
    std::optional<qint64> count; // stop after this many cycles
    bool noUpload = false;
    QString archiveFolder; // archive into this folder, absolute; empty: as the settings say

    // How many cycles to run; 0 means until interrupted.
    qint64 cycles() const;

    struct Parsed;
    static Parsed parse(const QStringList &arguments);
};

struct CaptureCommandLine::Parsed
{
    std::optional<CaptureCommandLine> line; // nullopt: exit with exitCode
    QString message; // for standard output (help, version) or standard error
    int exitCode = 0;
};
