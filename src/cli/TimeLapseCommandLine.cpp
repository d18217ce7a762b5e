/*
 * Turns the arguments of the time-lapse command into a checked set of options, or into a message
 * and an exit status. The stored archive settings fill the line first, readValues() overwrites
 * what was given and checks it, and the paths from the command line are made absolute last. Help,
 * version and parser errors end the run before that; each later refusal has status 2.
 */
#include "TimeLapseCommandLine.h"

#include "CommandLineStart.h"

#include <QCommandLineParser>
#include <QDir>

namespace {

const char *const Description
    = "Makes a video of the pictures in the Vuestrel-Divo archive: one picture per frame,\n"
      "oldest first. H.264 in MP4 plays in every browser; VP9 in WebM is smaller.\n"
      "\n"
      "ARCHIVE is the archive folder (default: Folder= of the [Archive] settings). Pictures\n"
      "of another size than the first are scaled and letterboxed; a damaged picture is\n"
      "skipped and counted. The video appears only when complete.\n"
      "\n"
      "A progress bar is shown on standard error when it is a terminal. The exit status is\n"
      "0 when the video was made, 1 when it could not be (the reason on standard error), 2\n"
      "for a wrong command line, 130 when interrupted (Ctrl+C or SIGTERM; no file is left).";

QList<QCommandLineOption> options()
{
    return {
        // Taken before the settings are read (see main); listed here for --help.
        {QStringLiteral("profile"),
            QStringLiteral("The archive and settings of profile NAME (one camera of several). "
                           "Overrides VUESTREL_PROFILE."),
            QStringLiteral("NAME")},
        {QStringLiteral("from"), QStringLiteral("First day (YYYY-MM-DD); default: the oldest."),
            QStringLiteral("DATE")},
        {QStringLiteral("to"),
            QStringLiteral("Last day, included (YYYY-MM-DD); default: the newest."),
            QStringLiteral("DATE")},
        {QStringLiteral("fps"), QStringLiteral("Frames per second, 1 to 120."),
            QStringLiteral("N")},
        {QStringLiteral("every"), QStringLiteral("Take every Nth picture."), QStringLiteral("N")},
        {QStringLiteral("format"), QStringLiteral("mp4 (H.264) or webm (VP9)."),
            QStringLiteral("mp4|webm")},
        {QStringLiteral("out"), QStringLiteral("The video file to write (required)."),
            QStringLiteral("FILE")},
    };
}

// Both limits are included. Text that is no int, or too large for one, gives nullopt as well: for
// 1 to 120, "0", "121" and "2.5" are all refused.
std::optional<int> number(const QString &text, int smallest, int largest)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    return ok && value >= smallest && value <= largest ? std::optional(value) : std::nullopt;
}

// Returns the first problem found, or an empty string when the values hold. The line may be partly
// changed when a problem is returned, so the caller must drop it.
QString readValues(const QCommandLineParser &parser, TimeLapseCommandLine &line)
{
    // Each pair joins an option's name to the field it fills, so both dates go through the same
    // check.
    for (auto [name, target] : {std::pair{"from", &line.from}, std::pair{"to", &line.to}}) {
        if (!parser.isSet(QLatin1String(name)))
            continue;
        *target = QDate::fromString(parser.value(QLatin1String(name)), Qt::ISODate);
        // fromString() reports failure through an invalid date, for other text as well as for a
        // day that does not exist, such as 2024-02-30.
        if (!target->value().isValid())
            return QStringLiteral("--%1 wants a date as YYYY-MM-DD").arg(QLatin1String(name));
    }
    if (parser.isSet(QStringLiteral("fps"))) {
        const auto fps = number(parser.value(QStringLiteral("fps")), 1, 120);
        if (!fps)
            return QStringLiteral("--fps wants a whole number from 1 to 120");
        line.fps = *fps;
    }
    if (parser.isSet(QStringLiteral("every"))) {
        const auto every = number(parser.value(QStringLiteral("every")), 1, 1000000);
        if (!every)
            return QStringLiteral("--every wants a whole number of 1 or more");
        line.every = *every;
    }
    if (parser.isSet(QStringLiteral("format")))
        line.format = parser.value(QStringLiteral("format"));
    // Stands outside the isSet() test, so a format that came from the stored settings is checked
    // too.
    if (line.format != QLatin1String("mp4") && line.format != QLatin1String("webm"))
        return QStringLiteral("--format wants mp4 or webm");
    // Equal dates pass and ask for that single day.
    if (line.from && line.to && *line.from > *line.to)
        return QStringLiteral("--from is after --to");
    return {};
}

} // namespace

TimeLapseCommandLine::Parsed TimeLapseCommandLine::parse(
    const QStringList &arguments, const ArchiveOptions &stored)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QString::fromLatin1(Description));
    const CommandLineStart start(parser);
    parser.addOptions(options());
    parser.addPositionalArgument(QStringLiteral("ARCHIVE"), QStringLiteral("The archive folder."),
        QStringLiteral("[ARCHIVE]"));
    if (const auto exit = start.parse(arguments))
        return {std::nullopt, exit->text, exit->code};
    if (parser.positionalArguments().size() > 1)
        return {std::nullopt,
            QStringLiteral("Unexpected argument: ") + parser.positionalArguments().at(1), 2};
    // from and to stay unset here, which leaves that end of the range open unless the option is
    // given.
    TimeLapseCommandLine line{.archive = stored.folder,
        .pattern = stored.pattern,
        .fps = stored.timeLapseFps,
        .every = stored.timeLapseEvery,
        .format = stored.timeLapseFormat};
    if (const QString problem = readValues(parser, line); !problem.isEmpty())
        return {std::nullopt, problem, 2};
    // An empty value counts as missing, because QDir takes an empty path for the current folder
    // and --out would then name a folder.
    if (!parser.isSet(QStringLiteral("out")) || parser.value(QStringLiteral("out")).isEmpty())
        return {std::nullopt, QStringLiteral("--out FILE is required"), 2};
    // QDir serves only to complete the path and the file need not exist: "a.mp4" given in
    // /srv/video becomes /srv/video/a.mp4.
    line.out = QDir(parser.value(QStringLiteral("out"))).absolutePath();
    if (!parser.positionalArguments().isEmpty())
        line.archive = QDir(parser.positionalArguments().first()).absolutePath();
    return {.line = line};
}
