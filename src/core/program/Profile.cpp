/*
 * Keeps the run's profile name in one string, which use() sets after problem() has accepted it and
 * which name(), isDefault() and suffix() read. Until use() has run, these answer for the default
 * profile.
 */
#include "Profile.h"

#include <QRegularExpression>

namespace {

QString s_name;

} // namespace

namespace Profile {

std::optional<QString> problem(const QString &name)
{
    static const QRegularExpression allowed(QStringLiteral("^[A-Za-z0-9_-]{1,64}$"));
    if (allowed.match(name).hasMatch())
        return std::nullopt;
    return QStringLiteral("A profile's name is 1 to 64 letters, digits, \"-\" and \"_\" "
                          "(it becomes part of file names): \"%1\" is not one")
        .arg(name);
}

QString takeFromArguments(QStringList &arguments)
{
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString argument = arguments.at(i);
        if (argument.startsWith(QLatin1String("--profile="))) {
            arguments.removeAt(i);
            return argument.mid(10);
        }
        if (argument == QLatin1String("--profile")) {
            const QString name = arguments.value(i + 1, QStringLiteral(""));
            // When --profile is the last argument there is no name to remove: at index 2 of 3 the
            // count becomes 1, not 2.
            arguments.remove(i, qMin<qsizetype>(2, arguments.size() - i));
            return name;
        }
    }
    return {};
}

QString use(const QString &fromCommandLine)
{
    const QString chosen
        = fromCommandLine.isNull() ? qEnvironmentVariable(environmentVariable) : fromCommandLine;
    // Only a name missing from both places selects the default profile; an empty one from the
    // command line goes on to problem(), which refuses it.
    if (chosen.isEmpty() && fromCommandLine.isNull()) {
        s_name.clear();
        return {};
    }
    // A refused name leaves s_name unchanged.
    if (const std::optional<QString> refused = problem(chosen))
        return *refused;
    s_name = chosen;
    return {};
}

QString name()
{
    return s_name;
}

bool isDefault()
{
    return s_name.isEmpty();
}

QString suffix()
{
    return s_name.isEmpty() ? QString() : QStringLiteral("-") + s_name;
}

} // namespace Profile
