/*
 * Adds the help and version options to the caller's parser, then turns a parse error (status 2),
 * --help or --version (status 0) into an Exit; nullopt lets the caller read its own options.
 */
#include "CommandLineStart.h"

#include <QCoreApplication>

CommandLineStart::CommandLineStart(QCommandLineParser &parser)
    : m_parser(parser)
    , m_help(parser.addHelpOption())
    , m_version(parser.addVersionOption())
{ }

std::optional<CommandLineStart::Exit> CommandLineStart::parse(const QStringList &arguments) const
{
    if (!m_parser.parse(arguments))
        return Exit{m_parser.errorText(), 2};
    if (m_parser.isSet(m_help))
        return Exit{m_parser.helpText(), 0};
    if (m_parser.isSet(m_version))
        return Exit{
            QCoreApplication::applicationName() + u' ' + QCoreApplication::applicationVersion(), 0};
    return std::nullopt;
}
