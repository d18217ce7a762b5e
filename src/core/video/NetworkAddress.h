#pragma once

#include <QString>
#include <QUrl>

#include <optional>

// A network camera's address: rtsp://, rtsps://, http:// or https://, with the user name and
// password the camera wants. The password is never part of what is shown: shown() masks it,
// in the address's user part and in the query parameters cameras use for it.
class NetworkAddress
{
public:
    // Whether a device choice names a network camera rather than a V4L2 node or "test".
    static bool isNetworkChoice(const QString &choice);

    // Empty with a reason (for the user) when the text is not a camera address this program
    // can open. A user and password given apart take the place of those in the text.
    static std::optional<NetworkAddress> parse(const QString &text, QString *reason,
        const QString &user = {}, const QString &password = {});

    QString scheme() const { return m_url.scheme(); }
    bool isRtsp() const { return scheme().startsWith(QLatin1String("rtsp")); }
    QByteArray forLibrary() const; // with the password, for the stream library only
    QString shown() const; // without it

private:
    explicit NetworkAddress(QUrl url)
        : m_url(std::move(url))
    { }

    QUrl m_url;
};
