/*
 * Carries HookOptions to and from text entries of the settings store. Each program has one key and
 * its arguments a second with "Arguments" added, such as "OnMotion" and "OnMotionArguments".
 * read() and write() must agree on these names, and argumentsFromLines() and linesFromArguments()
 * on the form of the list.
 */
#include "HookSettings.h"

#include "settings/SettingsConversion.h"
#include "settings/SettingsStore.h"

namespace {

const QString Group = QStringLiteral("Hooks");
constexpr int LongestTimeLimit = 24 * 3600;

HookCommand readCommand(const SettingsStore &s, const QString &name)
{
    return {s.readIn(Group, name).text.trimmed(),
        HookSettings::argumentsFromLines(s.readIn(Group, name + QStringLiteral("Arguments")).text)};
}

void writeCommand(SettingsStore &s, const QString &name, const HookCommand &command)
{
    s.writeIn(Group, name, command.program.trimmed());
    s.writeIn(Group, name + QStringLiteral("Arguments"),
        HookSettings::linesFromArguments(command.arguments));
}

} // namespace

namespace HookSettings {

HookOptions read()
{
    const SettingsStore s;
    HookOptions o;
    o.afterCapture = readCommand(s, QStringLiteral("AfterCapture"));
    o.afterUpload = readCommand(s, QStringLiteral("AfterUpload"));
    o.onMotion = readCommand(s, QStringLiteral("OnMotion"));
    // When wholeIn() yields no value, the default of 30 s from HookOptions stays.
    o.timeLimitSeconds = SettingsConversion::wholeIn(
        s.readIn(Group, QStringLiteral("TimeLimit")).text, 1, LongestTimeLimit)
                             .value_or(o.timeLimitSeconds);
    return o;
}

bool write(const HookOptions &o)
{
    return SettingsStore::save([&o](SettingsStore &s) {
        writeCommand(s, QStringLiteral("AfterCapture"), o.afterCapture);
        writeCommand(s, QStringLiteral("AfterUpload"), o.afterUpload);
        writeCommand(s, QStringLiteral("OnMotion"), o.onMotion);
        s.writeIn(Group, QStringLiteral("TimeLimit"), QString::number(o.timeLimitSeconds));
    });
}

QStringList argumentsFromLines(const QString &text)
{
    QStringList lines = text.split(u'\n');
    for (QString &line : lines) {
        // Text with CRLF line ends would otherwise leave a "\r" on the end of each argument.
        if (line.endsWith(u'\r'))
            line.chop(1);
    }
    // "-a\n\nb\n" splits into "-a", "", "b" and "". Only empty lines at the end go, so the one in
    // the middle stays an argument, and empty text gives no arguments.
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast(); // the line break after the last argument
    return lines;
}

QString linesFromArguments(const QStringList &arguments)
{
    return arguments.join(u'\n');
}

} // namespace HookSettings
