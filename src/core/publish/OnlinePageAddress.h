#pragma once

#include <QString>

// The address of the single-image page on the user's web server, for the browser.
namespace OnlinePageAddress {

// "http://" + the server text + folder + page, joined as typed. The server text loses its
// "scheme://" and its port: both are about the upload connection (an FTP port, "sftp://"),
// while the page is served by the web server on its usual port. With removePublicHtml every
// "public_html/" (exact letter case) goes, because hosts serve that folder as the site root.
// An object-storage server ("s3://host", "s3+http://host:port") serves the page from the
// bucket itself: "https://host/bucket/prefix/page", or http:// with the port for a gateway.
QString build(const QString &serverText, const QString &folder, const QString &pageName,
    bool removePublicHtml);

} // namespace OnlinePageAddress
