#pragma once

#include "archive/ArchiveOptions.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>

// What the user asked of the time-lapse command; what is not given comes from the
// [Archive] settings.
struct TimeLapseCommandLine
{
    QString archive{}; // absolute
    QString pattern{};
    std::optional<QDate> from{}; // whole days, both included
    std::optional<QDate> to{};
    int fps = 24;
    int every = 1;
    QString format{}; // "mp4" or "webm"
    QString out{}; // absolute

    struct Parsed;
    static Parsed parse(const QStringList &arguments, const ArchiveOptions &stored);
};

struct TimeLapseCommandLine::Parsed
{
    std::optional<TimeLapseCommandLine> line{}; // nullopt: exit with exitCode
    QString message{};
    int exitCode = 0;
};
