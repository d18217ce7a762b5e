#pragma once

#include <QCommandLineParser>
#include <QString>
#include <QStringList>

#include <optional>

// What every command of ours does first with its command line: --help, --version and the
// parser's own errors end the run with a text and an exit status before the command's
// options are read. Made before the command adds its options, so that --help lists the
// two standard ones first.
class CommandLineStart
{
public:
    struct Exit
    {
        QString text;
        int code = 0;
    };

    explicit CommandLineStart(QCommandLineParser &parser);

    std::optional<Exit> parse(const QStringList &arguments) const;

private:
    QCommandLineParser &m_parser;
    const QCommandLineOption m_help;
    const QCommandLineOption m_version;
};
