/*
 * Splits a typed folder and file name into a bucket and an object key, and derives the texts
 * libcurl needs to sign and send the PUT: the encoded path, the signing scope and the headers.
 * make() does the checking and returns an error text instead of a request when a name cannot be
 * used. The static helpers depend on their arguments alone, so they can be called without a
 * request.
 */
#include "S3PutRequest.h"

#include "publish/ProtocolText.h"

#include <QCryptographicHash>
#include <QRegularExpression>
#include <QUrl>

#include <algorithm>

namespace {

// libcurl resolves "." and ".." in a URL's path before sending it, as a browser does: the
// object would land in another bucket or under another prefix than the messages name.
bool isDotSegment(const QString &part)
{
    return part == u"." || part == u"..";
}

} // namespace

S3PutRequest::Made S3PutRequest::make(const QString &folder, const QString &remoteFile)
{
    if (const QString problem = ProtocolText::problem(
            folder + remoteFile, QStringLiteral("The server folder or file name"));
        !problem.isEmpty())
        return {std::nullopt, problem};
    // Skipping empty parts makes "bucket//cam" and "/bucket/cam/" the same folder, so doubled or
    // outer slashes do not reach the key.
    const QStringList parts = folder.split(u'/', Qt::SkipEmptyParts);
    if (parts.isEmpty())
        return {std::nullopt,
            QStringLiteral("The folder must name the bucket, as in /bucket/ or /bucket/prefix/")};
    if (std::any_of(parts.begin(), parts.end(), isDotSegment))
        return {std::nullopt,
            QStringLiteral("The folder \"%1\" has a \".\" or \"..\" part, which would store the "
                           "picture somewhere else; name the bucket and prefix without them, as "
                           "in /bucket/prefix/")
                .arg(folder)};
    // A slash here would add prefix levels that the folder's check above has not seen.
    if (remoteFile.isEmpty() || remoteFile.contains(u'/') || isDotSegment(remoteFile))
        return {std::nullopt, QStringLiteral("\"%1\" is not a file name").arg(remoteFile)};
    S3PutRequest request;
    request.m_bucket = parts.first();
    // The first part is the bucket and the rest is the prefix: "/bucket/cam/" with "now.jpg" gives
    // the key "cam/now.jpg", and "/bucket/" gives just "now.jpg".
    request.m_key = QStringList(parts.mid(1) << remoteFile).join(u'/');
    return {request, QString()};
}

QString S3PutRequest::encodeKey(const QString &key)
{
    // The encoding works on UTF-8 bytes and yields plain ASCII, so fromLatin1 loses nothing: "my
    // cam/ü.jpg" becomes "my%20cam/%C3%BC.jpg".
    return QString::fromLatin1(QUrl::toPercentEncoding(key, "/"));
}

QString S3PutRequest::regionFromHost(const QString &host)
{
    // s3.REGION.amazonaws.com, s3-REGION.amazonaws.com, bucket.s3.REGION.amazonaws.com and the
    // dual-stack form; "s3.amazonaws.com" itself is us-east-1.
    static const QRegularExpression aws(
        QStringLiteral("(?:^|\\.)s3[.-](?:dualstack\\.)?([a-z]{2}(?:-[a-z]+)+-\\d+)\\.amazonaws\\."
                       "com(?:\\.cn)?$"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = aws.match(host);
    // The pattern ignores case and the host is kept as typed, so the region is lowered here. A
    // gateway such as "nas.local" does not match and gets the fallback.
    return match.hasMatch() ? match.captured(1).toLower() : QStringLiteral("us-east-1");
}

QString S3PutRequest::signingScope(const QString &region)
{
    return QStringLiteral("aws:amz:%1:s3").arg(region);
}

QString S3PutRequest::contentTypeFor(const QString &fileName)
{
    // The text after the last dot decides, in any letter case, so "cam.1.JPG" counts as "jpg".
    const QString suffix = fileName.section(u'.', -1).toLower();
    if (suffix == u"jpg" || suffix == u"jpeg")
        return QStringLiteral("image/jpeg");
    if (suffix == u"mp4")
        return QStringLiteral("video/mp4");
    if (suffix == u"webm")
        return QStringLiteral("video/webm");
    if (suffix == u"htm" || suffix == u"html")
        return QStringLiteral("text/html");
    return QStringLiteral("application/octet-stream");
}

QStringList S3PutRequest::headers(
    const QByteArray &body, const QString &fileName, int cacheSeconds, bool publicRead)
{
    // The service compares this hash with the body it receives, so it must be taken over exactly
    // the bytes that are sent.
    const QByteArray hash = QCryptographicHash::hash(body, QCryptographicHash::Sha256).toHex();
    QStringList list{QStringLiteral("Content-Type: ") + contentTypeFor(fileName),
        QStringLiteral("x-amz-content-sha256: ") + QString::fromLatin1(hash)};
    if (cacheSeconds > 0)
        list << QStringLiteral("Cache-Control: max-age=%1").arg(cacheSeconds);
    if (publicRead)
        list << QStringLiteral("x-amz-acl: public-read");
    return list;
}

QString S3PutRequest::urlPath() const
{
    // The leading slash joins this to a base URL that ends without one: bucket "cam" and key "a
    // b.jpg" give "/cam/a%20b.jpg".
    return u'/' + encodeKey(m_bucket) + u'/' + encodeKey(m_key);
}
