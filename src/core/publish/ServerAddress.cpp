/*
 * Parses the server text into protocol, host and optional port, and formats the result for URLs
 * and messages. parse() is strict and returns either an address or a reason. hostForWeb() uses the
 * same splitting helpers but validates nothing and leaves what it cannot interpret as typed.
 */
#include "ServerAddress.h"

#include "ProtocolText.h"

#include <QRegularExpression>

namespace {

struct Split
{
    QString scheme; // lower case, empty when none was typed
    QString rest;
};

Split splitScheme(const QString &text)
{
    static const QRegularExpression scheme(QStringLiteral("^([A-Za-z][A-Za-z0-9+.-]*)://"));
    const QRegularExpressionMatch match = scheme.match(text);
    if (!match.hasMatch())
        return {QString(), text};
    return {match.captured(1).toLower(), text.mid(match.capturedLength())};
}

// Host and port text of an authority; the port text is empty when none was typed.
std::pair<QString, QString> splitPort(const QString &authority)
{
    // The colons inside brackets belong to the address, so the port is looked for only after the
    // closing one: "[::1]:2121" gives "[::1]" and "2121".
    if (authority.startsWith(u'[')) {
        const qsizetype close = authority.indexOf(u']');
        if (close < 0)
            return {authority, QString()};
        const QString after = authority.mid(close + 1);
        return {authority.left(close + 1), after.startsWith(u':') ? after.mid(1) : QString()};
    }
    // Several colons without brackets, as in "fe80::1", are taken as a bare IPv6 address, because
    // no colon can be told apart as the port separator.
    if (authority.count(u':') != 1)
        return {authority, QString()};
    const qsizetype colon = authority.indexOf(u':');
    return {authority.left(colon), authority.mid(colon + 1)};
}

std::optional<ServerAddress::Protocol> protocolFor(const QString &scheme)
{
    if (scheme.isEmpty() || scheme == u"ftp")
        return ServerAddress::Protocol::Ftp;
    if (scheme == u"ftps")
        return ServerAddress::Protocol::ExplicitFtps;
    if (scheme == u"sftp")
        return ServerAddress::Protocol::Sftp;
    return std::nullopt;
}

bool isUsableHost(const QString &host)
{
    // Rejects whitespace, user names typed as "user@host", and paths: trailing slashes are already
    // gone, so a slash still present means "host/dir".
    static const QRegularExpression bad(QStringLiteral("[\\s@/?#\\\\]"));
    return !host.isEmpty() && !host.contains(bad);
}

} // namespace

ServerAddress::Parsed ServerAddress::parse(const QString &serverText)
{
    // Trimming first forgives a line break pasted at either end; one inside the text is still
    // refused.
    const QString text = serverText.trimmed();
    if (const QString problem = ProtocolText::problem(text, QStringLiteral("The server name"));
        !problem.isEmpty())
        return {std::nullopt, problem};
    const Split split = splitScheme(text);
    const auto protocol = protocolFor(split.scheme);
    if (!protocol)
        return {std::nullopt,
            QStringLiteral("Unsupported protocol \"%1\" in the server name; use ftp://, "
                           "ftps:// or sftp://")
                .arg(split.scheme)};
    QString authority = split.rest;
    while (authority.endsWith(u'/'))
        authority.chop(1);
    const auto [host, portText] = splitPort(authority);
    if (!isUsableHost(host))
        return {std::nullopt, QStringLiteral("No usable server name in \"%1\"").arg(serverText)};
    ServerAddress address;
    address.protocol = *protocol;
    address.host = host;
    // The second condition catches "host:", whose port text is empty, and reports it as invalid
    // instead of silently using the default port.
    if (!portText.isEmpty() || authority.endsWith(u':')) {
        bool ok = false;
        const int port = portText.toInt(&ok);
        if (!ok || port < 1 || port > 65535)
            return {std::nullopt,
                QStringLiteral("Invalid port \"%1\" in the server name").arg(portText)};
        address.port = port;
    }
    return {address, QString()};
}

QString ServerAddress::hostForWeb(const QString &serverText)
{
    const QString rest = splitScheme(serverText).rest;
    const qsizetype slash = rest.indexOf(u'/');
    const QString authority = slash < 0 ? rest : rest.left(slash);
    const QString path = slash < 0 ? QString() : rest.mid(slash);
    const auto [host, portText] = splitPort(authority);
    static const QRegularExpression digits(QStringLiteral("^\\d*$"));
    // Equal sizes mean splitPort() took nothing off. "host:2121/dir" becomes "host/dir" and
    // "host:/dir" loses its colon, while "host:abc/dir" stays unchanged.
    if (host.size() == authority.size() || !digits.match(portText).hasMatch())
        return authority + path; // no port, or something that is not one: leave it as typed
    return host + path;
}

int ServerAddress::effectivePort() const
{
    if (port)
        return *port;
    // Explicit FTPS begins on the ordinary FTP port, so it shares 21.
    return protocol == Protocol::Sftp ? 22 : 21;
}

QString ServerAddress::urlScheme() const
{
    return protocol == Protocol::Sftp ? QStringLiteral("sftp") : QStringLiteral("ftp");
}

QString ServerAddress::urlAuthority() const
{
    return host + u':' + QString::number(effectivePort());
}

QString ServerAddress::displayName() const
{
    static const char *const schemes[] = {"ftp", "ftps", "sftp"};
    return QString::fromLatin1(schemes[int(protocol)]) + QStringLiteral("://") + urlAuthority();
}
