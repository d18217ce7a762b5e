/*
 * Checks a typed address and holds it as a URL in two renderings. parse() is the way in: it trims
 * the text, accepts four schemes, lays separately given credentials over those in the text and
 * wraps the result. forLibrary() then encodes the URL with its password, while shown() masks a
 * copy, so m_url itself stays usable for connecting.
 */
#include "NetworkAddress.h"

#include <QUrlQuery>

namespace {

const QStringList Schemes{"rtsp", "rtsps", "http", "https"};
constexpr char Mask[] = "***";

bool isSecretParameter(const QString &name)
{
    static const QStringList names{"password", "passwd", "pwd", "pass", "key", "token"};
    return names.contains(name.toLower());
}

} // namespace

bool NetworkAddress::isNetworkChoice(const QString &choice)
{
    return choice.trimmed().contains(QLatin1String("://"));
}

std::optional<NetworkAddress> NetworkAddress::parse(
    const QString &text, QString *reason, const QString &user, const QString &password)
{
    const auto refuse = [reason](const QString &why) {
        if (reason)
            *reason = why;
        return std::nullopt;
    };
    QUrl url(text.trimmed(), QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty()) {
        // The text itself may hold a password: the reason names none of it.
        return refuse(QStringLiteral("Not a camera address (expected rtsp://host/path or "
                                     "http://host/path)"));
    }
    if (!Schemes.contains(url.scheme().toLower())) {
        return refuse(QStringLiteral("Camera addresses start with rtsp://, rtsps://, http:// "
                                     "or https://, not %1://")
                          .arg(url.scheme()));
    }
    url.setScheme(url.scheme().toLower());
    // An empty user or password means not given, so whatever the text carried stays in force.
    if (!user.isEmpty())
        url.setUserName(user);
    if (!password.isEmpty())
        url.setPassword(password);
    return NetworkAddress(url);
}

QByteArray NetworkAddress::forLibrary() const
{
    return m_url.toEncoded();
}

QString NetworkAddress::shown() const
{
    QUrl shown = m_url;
    if (!shown.password().isEmpty())
        shown.setPassword(QLatin1String(Mask));
    QUrlQuery query(shown);
    QList<QPair<QString, QString>> items = query.queryItems();
    // The binding is by reference, so the mask lands in items: token=abc becomes token=***.
    for (auto &[name, value] : items) {
        if (isSecretParameter(name))
            value = QLatin1String(Mask);
    }
    query.setQueryItems(items);
    shown.setQuery(query);
    return shown.toString(QUrl::PrettyDecoded);
}
