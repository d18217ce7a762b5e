/*
 * Turns the server text a user types into scheme, host, port and region, and builds from them the
 * base URL for requests and the name for messages. parse() takes the text apart from the outside
 * in, scheme first, then query, trailing slashes and port, and returns an error instead of an
 * endpoint at the first part it cannot use. When no region is typed, S3PutRequest derives one from
 * the host.
 */
#include "S3Endpoint.h"

#include "S3PutRequest.h"
#include "publish/ProtocolText.h"

#include <QRegularExpression>

namespace {

const QRegularExpression &schemePattern()
{
    static const QRegularExpression scheme(
        QStringLiteral("^(s3|s3\\+http)://"), QRegularExpression::CaseInsensitiveOption);
    return scheme;
}

// "host", "host:port", "[::1]:port"; the port text is empty when none was typed.
std::pair<QString, QString> splitPort(const QString &authority)
{
    // The brackets shield an IPv6 literal's own colons, so "[::1]:9000" gives "[::1]" and "9000".
    // Without a closing bracket, close is -1 and left(0) yields an empty host, which parse()
    // refuses.
    if (authority.startsWith(u'[')) {
        const qsizetype close = authority.indexOf(u']');
        const QString after = close < 0 ? QString() : authority.mid(close + 1);
        return {authority.left(close + 1), after.startsWith(u':') ? after.mid(1) : QString()};
    }
    const qsizetype colon = authority.lastIndexOf(u':');
    if (colon < 0)
        return {authority, QString()};
    return {authority.left(colon), authority.mid(colon + 1)};
}

// The region the user named, empty when none was, nullopt when the text is no region option.
std::optional<QString> regionOption(const QString &query)
{
    if (query.isEmpty())
        return QString();
    static const QRegularExpression region(QStringLiteral("^region=([A-Za-z0-9-]+)$"));
    // "region=eu-west-1" gives "eu-west-1", while "region=" with nothing after it does not match
    // and so counts as an unknown option.
    const QRegularExpressionMatch match = region.match(query);
    return match.hasMatch() ? std::optional(match.captured(1)) : std::nullopt;
}

} // namespace

bool S3Endpoint::isS3(const QString &serverText)
{
    return schemePattern().match(serverText.trimmed()).hasMatch();
}

S3Endpoint::Parsed S3Endpoint::parse(const QString &serverText)
{
    const QString text = serverText.trimmed();
    if (const QString problem = ProtocolText::problem(text, QStringLiteral("The server name"));
        !problem.isEmpty())
        return {std::nullopt, problem};
    const QRegularExpressionMatch scheme = schemePattern().match(text);
    if (!scheme.hasMatch())
        return {std::nullopt, QStringLiteral("\"%1\" is not an s3:// server").arg(serverText)};
    QString rest = text.mid(scheme.capturedLength());
    const qsizetype question = rest.indexOf(u'?');
    const QString query = question < 0 ? QString() : rest.mid(question + 1);
    rest = question < 0 ? rest : rest.left(question);
    // The slashes go before the port is split off; otherwise "nas:9000/" would leave "9000/" as
    // the port text and be refused.
    while (rest.endsWith(u'/'))
        rest.chop(1);
    const auto [host, portText] = splitPort(rest);
    // These characters would change how the URL from baseUrl() is read: in "user@nas" the part
    // before the @ would become a login, and in "nas/cam" the rest would become a path.
    static const QRegularExpression bad(QStringLiteral("[\\s@/?#\\\\]"));
    if (host.isEmpty() || host.contains(bad) || (host.startsWith(u'[') && !host.endsWith(u']')))
        return {std::nullopt, QStringLiteral("No usable server name in \"%1\"").arg(serverText)};
    const std::optional<QString> region = regionOption(query);
    if (!region)
        return {std::nullopt,
            QStringLiteral("Unknown option \"%1\" in the server name; only ?region=NAME is "
                           "understood")
                .arg(query)};
    S3Endpoint endpoint;
    endpoint.tls = scheme.captured(1).compare(QLatin1String("s3"), Qt::CaseInsensitive) == 0;
    endpoint.host = host;
    endpoint.region = region->isEmpty() ? S3PutRequest::regionFromHost(host) : *region;
    // splitPort() gives the same empty port text for "nas" and "nas:". The colon still present in
    // rest tells them apart, so "nas:" is refused and "nas" gets the default port.
    if (!portText.isEmpty() || rest.endsWith(u':')) {
        bool ok = false;
        const int port = portText.toInt(&ok);
        if (!ok || port < 1 || port > 65535)
            return {std::nullopt,
                QStringLiteral("Invalid port \"%1\" in the server name").arg(portText)};
        endpoint.port = port;
    }
    return {endpoint, QString()};
}

int S3Endpoint::effectivePort() const
{
    return port.value_or(tls ? 443 : 80);
}

QString S3Endpoint::baseUrl() const
{
    return (tls ? QStringLiteral("https://") : QStringLiteral("http://")) + host + u':'
        + QString::number(effectivePort());
}

QString S3Endpoint::displayName() const
{
    return (tls ? QStringLiteral("s3://") : QStringLiteral("s3+http://")) + host + u':'
        + QString::number(effectivePort());
}
