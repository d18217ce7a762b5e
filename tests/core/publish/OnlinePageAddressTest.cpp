/*
 * Checks how server, folder and page name become the web address of the published page. Qt Test
 * calls address_data() once to fill a table, then runs address() for each row, which passes the
 * four inputs to OnlinePageAddress::build() and compares the whole string. The two share nothing
 * but the column names and types, which must agree.
 */
#include "OnlinePageAddressTest.h"

#include "publish/OnlinePageAddress.h"

#include <QTest>

void OnlinePageAddressTest::address_data()
{
    QTest::addColumn<QString>("server");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("page");
    QTest::addColumn<bool>("removePublicHtml");
    QTest::addColumn<QString>("expected");

    const QString page = QStringLiteral("vuestrellite.htm");
    QTest::newRow("defaults") << "www.example.org"
                              << "/folder/" << page << false
                              << "http://www.example.org/folder/vuestrellite.htm";
    // The parts are joined with no slash added: host + cam + p.htm gives hostcamp.htm.
    QTest::newRow("joined as typed") << "host"
                                     << "cam"
                                     << "p.htm" << false << "http://hostcamp.htm";
    QTest::newRow("empty server") << ""
                                  << "/folder/" << page << false
                                  << "http:///folder/vuestrellite.htm";
    QTest::newRow("all empty") << ""
                               << ""
                               << "" << true << "http://";
    QTest::newRow("p_h off keeps it")
        << "h"
        << "/public_html/cam/" << page << false << "http://h/public_html/cam/vuestrellite.htm";
    QTest::newRow("p_h on removes it")
        << "h"
        << "/public_html/cam/" << page << true << "http://h/cam/vuestrellite.htm";
    // The removal covers the server too, so public_html/h becomes h. In the folder, taking
    // public_html/ out of public_public_html/html/ leaves public_html/, which must stay because
    // the result is not searched again.
    QTest::newRow("every occurrence, one pass")
        << "public_html/h"
        << "/public_html/a/public_public_html/html/" << page << true
        << "http://h/a/public_html/vuestrellite.htm";
    QTest::newRow("other letter case stays")
        << "h"
        << "/Public_HTML/public_html/" << page << true << "http://h/Public_HTML/vuestrellite.htm";
    // The text removed is public_html/ with its slash; here the page name follows directly, so
    // nothing matches.
    QTest::newRow("needs the slash")
        << "h"
        << "/public_html" << page << true << "http://h/public_htmlvuestrellite.htm";
    QTest::newRow("ftp port dropped")
        << "h.example:2121"
        << "/f/" << page << false << "http://h.example/f/vuestrellite.htm";
    QTest::newRow("scheme and port dropped")
        << "ftps://h:990"
        << "/f/" << page << false << "http://h/f/vuestrellite.htm";
    QTest::newRow("sftp scheme dropped") << "sftp://h"
                                         << "/f/" << page << false << "http://h/f/vuestrellite.htm";
    // Colons inside the brackets belong to the address; the port after the closing bracket is
    // dropped.
    QTest::newRow("IPv6 keeps brackets") << "[::1]:2121"
                                         << "/" << page << false << "http://[::1]/vuestrellite.htm";
    QTest::newRow("not a port stays") << "h:x"
                                      << "/" << page << false << "http://h:x/vuestrellite.htm";
    QTest::newRow("s3 bucket over HTTPS")
        << "s3://s3.eu-central-1.amazonaws.com?region=eu-central-1"
        << "/cam/live/" << page << false
        << "https://s3.eu-central-1.amazonaws.com/cam/live/vuestrellite.htm";
    // Unlike an FTP port, 7480 stays, since the gateway answers HTTP there.
    QTest::newRow("s3 gateway keeps its port")
        << "s3+http://127.0.0.1:7480"
        << "/cam/" << page << false << "http://127.0.0.1:7480/cam/vuestrellite.htm";
}

void OnlinePageAddressTest::address()
{
    QFETCH(QString, server);
    QFETCH(QString, folder);
    QFETCH(QString, page);
    QFETCH(bool, removePublicHtml);
    QFETCH(QString, expected);
    QCOMPARE(OnlinePageAddress::build(server, folder, page, removePublicHtml), expected);
}
