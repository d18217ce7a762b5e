#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>

// A bare HTTP client for checking what a bucket holds, independent of the code under test:
// GET and HEAD signed as the gateway's user or sent anonymously, and making buckets.
namespace S3TestClient {

struct Reply
{
    long status = 0; // 0 when no reply came
    QByteArray body;
    QMap<QByteArray, QByteArray> headers; // names in lower case
    QString error; // libcurl's, when no reply came
};

// path: "/bucket/key", percent-encoded. The body is sent only for PUT.
Reply request(const QString &method, const QString &baseUrl, const QString &path, bool sign,
    const QByteArray &body = {});
bool makeBucket(const QString &baseUrl, const QString &bucket);

} // namespace S3TestClient
