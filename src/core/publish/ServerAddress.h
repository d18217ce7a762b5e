#pragma once

#include <QString>

#include <optional>

// What the user typed as the server: "host", "host:2121", "ftp://host", "ftps://host" or
// "sftp://host", optionally with a port, "[::1]:2121" for IPv6.
class ServerAddress
{
public:
    enum class Protocol { Ftp, ExplicitFtps, Sftp };

    struct Parsed;
    static Parsed parse(const QString &serverText);

    // The text without any "scheme://" and without a port: what a web browser needs.
    static QString hostForWeb(const QString &serverText);

    Protocol protocol = Protocol::Ftp;
    QString host; // as typed, with brackets for an IPv6 literal
    std::optional<int> port;

    int effectivePort() const;
    QString urlScheme() const; // libcurl's scheme: explicit TLS still uses "ftp"
    QString urlAuthority() const; // host[:port] ready for a URL
    QString displayName() const; // e.g. "ftps://host:990", for messages
};

struct ServerAddress::Parsed
{
    std::optional<ServerAddress> address;
    QString error; // why the text is unusable, when address is empty
};
