#include "OnlinePageAddress.h"

#include "ServerAddress.h"

QString OnlinePageAddress::build(const QString &serverText, const QString &folder,
    const QString &pageName, bool removePublicHtml)
{
    QString address
        = QStringLiteral("http://") + ServerAddress::hostForWeb(serverText) + folder + pageName;
    if (removePublicHtml)
        address.remove(QStringLiteral("public_html/"), Qt::CaseSensitive);
    return address;
}
