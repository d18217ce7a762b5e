/*
 * Builds the page's browser address from the upload settings by plain joining, so the folder must
 * bring its own slashes.
 */
#include "OnlinePageAddress.h"

#include "ServerAddress.h"
#include "publish/s3/S3Endpoint.h"

namespace {

// A bucket serves its objects itself, on the port it is reached at for uploads.
QString webRoot(const QString &serverText)
{
    const S3Endpoint::Parsed s3 = S3Endpoint::parse(serverText);
    if (!s3.endpoint)
        return QStringLiteral("http://") + ServerAddress::hostForWeb(serverText);
    const S3Endpoint &e = *s3.endpoint;
    const QString port = e.port ? u':' + QString::number(*e.port) : QString();
    return (e.tls ? QStringLiteral("https://") : QStringLiteral("http://")) + e.host + port;
}

} // namespace

QString OnlinePageAddress::build(const QString &serverText, const QString &folder,
    const QString &pageName, bool removePublicHtml)
{
    QString address = webRoot(serverText) + folder + pageName;
    if (removePublicHtml)
        address.remove(QStringLiteral("public_html/"), Qt::CaseSensitive);
    return address;
}
