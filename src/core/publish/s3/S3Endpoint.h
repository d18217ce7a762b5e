#pragma once

#include <QString>

#include <optional>

// An object-storage server as the user types it: "s3://host[:port]" (HTTPS, the certificate
// checked) or "s3+http://host:port" (plain HTTP, for a gateway on the local network), with
// an optional "?region=NAME" at the end.
class S3Endpoint
{
public:
    struct Parsed;
    // True for both schemes, in any letter case; everything else goes over FTP or SFTP.
    static bool isS3(const QString &serverText);
    static Parsed parse(const QString &serverText);

    bool tls = true;
    QString host; // as typed, with brackets for an IPv6 literal
    std::optional<int> port;
    QString region; // the one signatures are made for

    int effectivePort() const;
    QString baseUrl() const; // "https://host:port", no trailing slash
    QString displayName() const; // "s3://host:port", for messages
};

struct S3Endpoint::Parsed
{
    std::optional<S3Endpoint> endpoint;
    QString error; // why the text is unusable, when endpoint is empty
};
