/*
 * Assembles mailto links whose query must arrive percent-encoded: strict parsing does not repair
 * stray characters, so variable text such as a title is encoded before it is joined.
 */
#include "MailLinks.h"

#include "AuthorContact.h"

namespace MailLinks {

namespace {

QUrl mailto(const QByteArray &encodedQuery)
{
    return QUrl::fromEncoded(
        QByteArray("mailto:") + AuthorContact::AuthorAddress + '?' + encodedQuery,
        QUrl::StrictMode);
}

} // namespace

QUrl capturedImage(const QString &title)
{
    return mailto("subject=Webcam%20Image&body=" + QUrl::toPercentEncoding(title) + "%0D%0A%0D%0A");
}

QUrl author()
{
    return mailto("subject=Vuestrel-Divo&body=Suggestions,%20comments,%20or%20problems:");
}

} // namespace MailLinks
