#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

// One PUT of a file into a bucket, signed by libcurl's AWS SigV4 support. libcurl 7.88
// (Debian 12) gets three things wrong that this type makes up for, so that a newer libcurl
// can drop them here and nowhere else:
// - it signs the hash of an empty body for an upload and never sends x-amz-content-sha256,
//   so that header is added with the body's SHA-256 (libcurl then signs it);
// - it signs the path exactly as given, so the object key is percent-encoded here first;
// - an empty "Expect:" header is signed but not sent, so the body goes as POST fields with
//   the method set to PUT and Expect is never touched (see S3Client).
class S3PutRequest
{
public:
    struct Made;
    // folder "/bucket/prefix/" as typed, plus the file's name on the server.
    static Made make(const QString &folder, const QString &remoteFile);

    // Every byte outside RFC 3986's unreserved characters as %XX (UTF-8), the slashes kept.
    static QString encodeKey(const QString &key);
    // The region of an AWS-style host name ("s3.eu-central-1.amazonaws.com"), else us-east-1.
    static QString regionFromHost(const QString &host);
    // libcurl's CURLOPT_AWS_SIGV4 text.
    static QString signingScope(const QString &region);
    // What a browser is told the object is, from the name's suffix.
    static QString contentTypeFor(const QString &fileName);
    // The headers sent (and so signed) with the body; cacheSeconds 0 sends no Cache-Control.
    static QStringList headers(
        const QByteArray &body, const QString &fileName, int cacheSeconds, bool publicRead);

    QString bucket() const { return m_bucket; }
    QString key() const { return m_key; }
    QString urlPath() const; // "/bucket/key", percent-encoded

private:
    QString m_bucket;
    QString m_key;
};

struct S3PutRequest::Made
{
    std::optional<S3PutRequest> request;
    QString error;
};
