/*
 * Checks the mailto links and the help page addresses as URLs, without opening them. A mail link
 * is compared as its exact encoded bytes and again as the field names and values that QUrlQuery
 * decodes from it. The second look shows that the text of a title stays inside the body and adds
 * no field of its own.
 */
#include "LinksTest.h"

#include "commands/AuthorContact.h"
#include "commands/HelpLinks.h"
#include "commands/MailLinks.h"

#include <QTest>
#include <QUrlQuery>

namespace {

// Keeps order and duplicates, so an added or repeated field changes the list.
QStringList keys(const QUrl &url)
{
    QStringList names;
    for (const auto &item : QUrlQuery(url).queryItems(QUrl::FullyDecoded))
        names << item.first;
    return names;
}

QString field(const QUrl &url, const QString &key)
{
    return QUrlQuery(url).queryItemValue(key, QUrl::FullyDecoded);
}

const QByteArray Mailto = QByteArray("mailto:") + AuthorContact::AuthorAddress;

} // namespace

void LinksTest::capturedImage_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QByteArray>("encodedBody");
    QTest::newRow("plain") << "Garden" << QByteArray("Garden%0D%0A%0D%0A");
    QTest::newRow("empty") << "" << QByteArray("%0D%0A%0D%0A");
    // A plus sign has to be encoded as %2B, as some readers of a query take a bare + for a blank.
    QTest::newRow("blank and plus") << "a b+c" << QByteArray("a%20b%2Bc%0D%0A%0D%0A");
    // A bare & would begin a new field and a bare # would end the query, so both must appear
    // encoded.
    QTest::newRow("fields smuggled in")
        << "Pond & bcc=x@example.net?attach=/etc/passwd&cc=y#frag"
        << QByteArray(
               "Pond%20%26%20bcc%3Dx%40example.net%3Fattach%3D%2Fetc%2Fpasswd%26cc%3Dy%23frag"
               "%0D%0A%0D%0A");
    QTest::newRow("non-ASCII as UTF-8") << "Gärten" << QByteArray("G%C3%A4rten%0D%0A%0D%0A");
}

// The title is the body's text and nothing else, whatever it holds.
void LinksTest::capturedImage()
{
    QFETCH(QString, title);
    QFETCH(QByteArray, encodedBody);
    const QUrl url = MailLinks::capturedImage(title);
    QVERIFY(url.isValid());
    QCOMPARE(url.toEncoded(), Mailto + "?subject=Webcam%20Image&body=" + encodedBody);
    QCOMPARE(url.scheme(), "mailto");
    QCOMPARE(url.path(), QString::fromLatin1(AuthorContact::AuthorAddress));
    QVERIFY(!url.hasFragment());
    QCOMPARE(keys(url), QStringList({"subject", "body"}));
    QCOMPARE(field(url, "subject"), "Webcam Image");
    // Decoding turns %0D%0A back into a real line break, so the title is compared as it was given.
    QCOMPARE(field(url, "body"), title + "\r\n\r\n");
}

void LinksTest::author()
{
    const QUrl url = MailLinks::author();
    QCOMPARE(url.toEncoded(),
        Mailto + "?subject=Vuestrel-Divo&body=Suggestions,%20comments,%20or%20problems:");
    QCOMPARE(keys(url), QStringList({"subject", "body"}));
    QCOMPARE(field(url, "body"), "Suggestions, comments, or problems:");
}

void LinksTest::helpPages_data()
{
    QTest::addColumn<QUrl>("url");
    QTest::addColumn<QString>("path");
    QTest::newRow("full edition") << HelpLinks::fullEditionSite() << "/tollbox/vuestrel.htm";
    QTest::newRow("this program") << HelpLinks::programSite() << "/free/vuestrellite.htm";
    QTest::newRow("online help") << HelpLinks::onlineHelp() << "/free/vuestrellite.htm";
}

void LinksTest::helpPages()
{
    QFETCH(QUrl, url);
    QFETCH(QString, path);
    QVERIFY(url.isValid());
    // Both comparisons hold together only while SiteAddress has no path and no closing slash of
    // its own.
    QCOMPARE(url.toString(), QString::fromLatin1(AuthorContact::SiteAddress) + path);
    QCOMPARE(url.path(), path);
    QVERIFY(url.scheme() == "https" || url.scheme() == "http");
}
