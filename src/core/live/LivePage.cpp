/*
 * Builds the live page as one string, the title escaped for HTML and the key percent-encoded into
 * the query of both picture links.
 */
#include "LivePage.h"

#include <QUrl>

namespace LivePage {

QByteArray html(const QString &title, const QByteArray &key)
{
    const QString escaped = title.toHtmlEscaped();
    const QString query = QStringLiteral("?key=")
        + QString::fromLatin1(QUrl::toPercentEncoding(QString::fromLatin1(key)));
    // One arg call puts in both values in a single pass, so a %1 in the title, or the %2 of an
    // encoded plus sign (%2B) in the key, is not taken for a place to fill.
    return QStringLiteral(
        "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\">"
        "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
        "<title>%1</title>"
        "<style>body{margin:0;background:#000;color:#eee;font-family:sans-serif;"
        "text-align:center}img{max-width:100%;height:auto}</style></head>\n<body>"
        "<h1>%1</h1><img id=\"live\" alt=\"%1\" src=\"stream.mjpg%2\">\n"
        "<script>\n"
        "// Where the stream does not play, the snapshot is loaded again every second.\n"
        "var live = document.getElementById('live');\n"
        "live.onerror = function () {\n"
        "  live.onerror = null;\n"
        "  setInterval(function () { live.src = 'snapshot.jpg%2&t=' + Date.now(); }, 1000);\n"
        "};\n"
        "</script></body></html>\n")
        .arg(escaped, query)
        .toUtf8();
}

} // namespace LivePage
