#pragma once

#include <QString>
#include <QStringList>

// Programs the user has run after an event: after each capture, after each upload and when
// the motion trigger fires. A program is started directly with its arguments as a list,
// never through a shell, so a file name or a title can never become a command.
struct HookCommand
{
    QString program; // empty: nothing runs
    QStringList arguments;

    bool isSet() const { return !program.trimmed().isEmpty(); }
    bool operator==(const HookCommand &) const = default;
};

struct HookOptions
{
    HookCommand afterCapture;
    HookCommand afterUpload;
    HookCommand onMotion;
    int timeLimitSeconds = 30; // then SIGTERM, and SIGKILL if it still runs

    bool operator==(const HookOptions &) const = default;
};
