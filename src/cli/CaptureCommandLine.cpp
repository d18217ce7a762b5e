/*
 * Turns the arguments of the capture command into a checked CaptureCommandLine, or into a text and
 * an exit code when the program should end at once. The option table feeds both the parser and its
 * help; each value is then checked in turn, and the first wrong one ends the parse with code 2.
 * Choices left out stay empty optionals where absence differs from a value, which is how cycles()
 * and the capture command tell "not given" from zero. The motion options are read after the repeat
 * interval because they are checked against it.
 */
#include "CaptureCommandLine.h"

#include "CommandLineStart.h"
#include "video/TestPatternOptions.h"

#include <QCommandLineParser>
#include <QDir>

namespace {

// Read as Latin-1 by parse(), so a character outside that set would come out garbled in the help.
// The defaults and exit codes named here have to be kept in step with the code by hand.
const char *const Description
    = "Takes one picture the way the Vuestrel-Divo window does, with the same stored\n"
      "settings (read, never changed): the frame from the video device, or the built-in\n"
      "no-video picture when there is none; the captions; the JPEG file (quality 95) and\n"
      "the single-image web page, in the program's working folder\n"
      "(~/.local/share/Vuestrel-Divo for an installed copy).\n"
      "\n"
      "Each step prints its status line on standard output, and the last line says where\n"
      "the JPEG and the page are. A step that fails prints one line with the reason on\n"
      "standard error, and the exit status is then 1 (2 for a wrong command line or a\n"
      "settings file that cannot be read). Each line starts with the local date and time,\n"
      "except under the systemd journal, which stamps lines itself.\n"
      "\n"
      "With --serve it serves the camera's live picture to browsers and players on this\n"
      "computer (or, with an address, on the network) until stopped, alone or together\n"
      "with --every or --on-motion, and prints the address with its key once.\n"
      "\n"
      "With --on-motion it watches the camera instead and captures when something moves,\n"
      "with the motion settings stored by the window's \"Motion Trigger ...\" dialog\n"
      "(sensitivity, minimum gap, mask), whether or not the trigger is on there.\n"
      "\n"
      "Environment: VUESTREL_VIDEO chooses the device as --device does (unset: the network\n"
      "camera chosen in the window, else the first V4L2 capture device), VUESTREL_PROFILE\n"
      "the profile as --profile does. XDG_CONFIG_HOME locates the settings file,\n"
      "Vuestrel-Divo/Vuestrel-Divo.ini, or Vuestrel-Divo-NAME.ini for a profile (default\n"
      "~/.config).";

// An entry with a third string takes a value, and that string is its placeholder in the help; an
// entry without one is a plain switch. The names are repeated as literals in parse() and
// readMotionOptions(), so a rename has to be made in both places.
QList<QCommandLineOption> options()
{
    return {
        {QStringLiteral("device"),
            QStringLiteral("Video device: \"test\" (moving colour bars; \"test:still,object=6-8,"
                           "light=1-4\" still bars, a square crossing from second 6 to 8, the "
                           "light rising from 1 to 4), \"none\" (the no-video picture), the "
                           "path of a V4L2 node or a network camera's address (rtsp://, "
                           "rtsps://, http://, https://). Overrides VUESTREL_VIDEO."),
            QStringLiteral("test[:OPTIONS]|none|PATH|ADDRESS")},
        {QStringLiteral("dir"),
            QStringLiteral("Write the JPEG and the page into DIR instead of the program's working "
                           "folder (relative names in the settings resolve against it)."),
            QStringLiteral("DIR")},
        {QStringLiteral("every"),
            QStringLiteral("Repeat, waiting SECONDS between cycles, until interrupted (Ctrl+C or "
                           "SIGTERM end it within two seconds, cutting an upload under way)."),
            QStringLiteral("SECONDS")},
        {QStringLiteral("count"),
            QStringLiteral("Stop after N cycles (default 1, or no limit with --every or "
                           "--on-motion)."),
            QStringLiteral("N")},
        {QStringLiteral("on-motion"),
            QStringLiteral("Watch the camera and capture when something moves: at once, then at "
                           "most once per minimum gap while it lasts.")},
        {QStringLiteral("for"), QStringLiteral("With --on-motion: stop watching after SECONDS."),
            QStringLiteral("SECONDS")},
        {QStringLiteral("serve"),
            QStringLiteral("Serve the live view on PORT of this computer only, or of ADDRESS "
                           "(0.0.0.0 or [::] for the local network), until stopped; prints "
                           "\"Live view at http://ADDRESS:PORT/?key=KEY\" once."),
            QStringLiteral("[ADDRESS:]PORT")},
        {QStringLiteral("profile"),
            QStringLiteral("Use the settings, passwords, working folder and archive of profile "
                           "NAME (one camera of several). Overrides VUESTREL_PROFILE."),
            QStringLiteral("NAME")},
        {QStringLiteral("no-upload"),
            QStringLiteral("Do not send the files to the server, even when \"Enable FTP\" is on.")},
        {QStringLiteral("archive"),
            QStringLiteral("Keep every picture in the dated archive in DIR for this run, with the "
                           "name pattern and limits of the settings' [Archive] group."),
            QStringLiteral("DIR")},
    };
}

std::optional<qint64> wholeNumber(const QString &text, qint64 smallest)
{
    // The conversion is decimal and clears ok for empty text, a fraction such as "7.5" or a number
    // too large for 64 bits, so all of these are refused just like a value below the smallest.
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    if (!ok || value < smallest)
        return std::nullopt;
    return value;
}

// A test pattern with an option it does not know is a wrong command line, not a camera that
// failed.
std::optional<QString> testPatternProblem(const std::optional<QString> &device)
{
    // A plain "test" has no options to check and passes, as do paths and addresses.
    if (!device || !device->trimmed().startsWith(QLatin1String("test:")))
        return std::nullopt;
    // Skips the five characters of "test:", so "test:still,light=1-4" is parsed as
    // "still,light=1-4".
    const TestPatternOptions options = TestPatternOptions::parse(device->trimmed().mid(5));
    return options.ok() ? std::nullopt : std::optional<QString>(options.error);
}

} // namespace

qint64 CaptureCommandLine::cycles() const
{
    // A given count is at least 1, so 0 is free to mean "no limit" for the caller.
    if (count)
        return *count;
    // Tests whether an interval was given, not its value: "--every 0" repeats without limit, while
    // no option at all gives one cycle.
    return everySeconds || onMotion ? 0 : 1;
}

CaptureCommandLine::Parsed CaptureCommandLine::parse(const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QString::fromLatin1(Description));
    const CommandLineStart start(parser);
    parser.addOptions(options());
    // A result here means that the run ends with this text and code, before any of the command's
    // own options is looked at.
    if (const auto exit = start.parse(arguments))
        return {std::nullopt, exit->text, exit->code};
    if (!parser.positionalArguments().isEmpty())
        return {std::nullopt,
            QStringLiteral("Unexpected argument: ") + parser.positionalArguments().first(), 2};

    CaptureCommandLine line;
    // Left unset when the option is absent, because the capture command then falls back to the
    // environment variable.
    if (parser.isSet(QStringLiteral("device")))
        line.device = parser.value(QStringLiteral("device"));
    // Checked here so that a mistyped pattern ends with code 2 before any device is opened.
    if (const std::optional<QString> refused = testPatternProblem(line.device))
        return {std::nullopt, *refused, 2};
    if (parser.isSet(QStringLiteral("profile")))
        line.profile = parser.value(QStringLiteral("profile"));
    line.folder = parser.value(QStringLiteral("dir"));
    line.noUpload = parser.isSet(QStringLiteral("no-upload"));
    if (parser.isSet(QStringLiteral("archive"))) {
        const QString archive = parser.value(QStringLiteral("archive"));
        // An empty folder means "no archive option" to the capture command, so "--archive=" would
        // otherwise be ignored without a word.
        if (archive.isEmpty())
            return {std::nullopt, QStringLiteral("--archive wants a folder"), 2};
        // Made absolute against the directory the command was started in.
        line.archiveFolder = QDir(archive).absolutePath();
    }
    if (parser.isSet(QStringLiteral("every"))) {
        const auto seconds = wholeNumber(parser.value(QStringLiteral("every")), 0);
        // Tested as 64 bits before the narrowing to int. The limit of one day also keeps the later
        // conversion to milliseconds within an int: 86400 * 1000 is 86400000.
        if (!seconds || *seconds > 24 * 3600)
            return {std::nullopt, QStringLiteral("--every wants whole seconds from 0 to 86400"), 2};
        line.everySeconds = int(*seconds);
    }
    if (parser.isSet(QStringLiteral("count"))) {
        line.count = wholeNumber(parser.value(QStringLiteral("count")), 1);
        // A refused number leaves count empty, which cycles() would take for "not given"; hence
        // the check.
        if (!line.count)
            return {std::nullopt, QStringLiteral("--count wants a whole number of 1 or more"), 2};
    }
    // Has to follow the reading of --every, whose result it tests.
    if (const std::optional<QString> wrong = readMotionOptions(parser, line))
        return {std::nullopt, *wrong, 2};
    if (parser.isSet(QStringLiteral("serve"))) {
        line.serve = listenAt(parser.value(QStringLiteral("serve")));
        if (!line.serve)
            return {std::nullopt,
                QStringLiteral("--serve wants [ADDRESS:]PORT, the port from 1 to 65535"), 2};
    }
    return {.line = line};
}

// "8080", "127.0.0.1:8080", "0.0.0.0:8080", "[::1]:8080"; no address: loopback only.
std::optional<LiveServerOptions> CaptureCommandLine::listenAt(const QString &text)
{
    LiveServerOptions options;
    // The last colon separates the port, since an IPv6 address has colons of its own: "[::1]:8080"
    // splits into "[::1]" and "8080".
    const qsizetype colon = text.lastIndexOf(u':');
    QString address = colon < 0 ? QString() : text.left(colon);
    // The brackets only set the address apart from the port; QHostAddress wants "::1" without
    // them.
    if (address.startsWith(u'[') && address.endsWith(u']'))
        address = address.mid(1, address.size() - 2);
    if (colon >= 0) {
        if (!options.address.setAddress(address))
            return std::nullopt;
        if (options.address == QHostAddress(QHostAddress::AnyIPv4)
            || options.address == QHostAddress(QHostAddress::AnyIPv6))
            options.address = QHostAddress::Any;
    }
    // Without a colon the index is -1, so mid(0) takes the whole text as the port. Port 0, which
    // would let the system pick one, is refused by the lower bound.
    const auto port = wholeNumber(text.mid(colon + 1), 1);
    if (!port || *port > 65535)
        return std::nullopt;
    options.port = quint16(*port);
    return options;
}

// Returns the refusal text, or nullopt when the options fit together.
std::optional<QString> CaptureCommandLine::readMotionOptions(
    const QCommandLineParser &parser, CaptureCommandLine &line)
{
    line.onMotion = parser.isSet(QStringLiteral("on-motion"));
    // An interval of 0 counts as given too, so "--on-motion --every 0" is refused.
    if (line.onMotion && line.everySeconds)
        return QStringLiteral("--on-motion and --every exclude each other");
    if (!parser.isSet(QStringLiteral("for")))
        return std::nullopt;
    if (!line.onMotion)
        return QStringLiteral("--for goes with --on-motion");
    const auto seconds = wholeNumber(parser.value(QStringLiteral("for")), 1);
    // The limit is 366 days, 31622400 seconds, as the message says.
    if (!seconds || *seconds > 366 * 24 * 3600)
        return QStringLiteral("--for wants whole seconds from 1 to 31622400");
    line.forSeconds = int(*seconds);
    return std::nullopt;
}
