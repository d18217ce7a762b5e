/*
 * Checks the parts from which an S3 upload is built: the endpoint parsed from the server text, the
 * bucket, key and URL path made from folder and file, and the headers and signing scope. Each
 * _data slot fills a table whose rows its partner slot reads by column name, while headers() works
 * on fixed values. The tests call these functions directly and compare strings, so no server is
 * needed. Rows that must be refused also check that an error text comes back.
 */
#include "S3PutRequestTest.h"

#include "publish/s3/S3Endpoint.h"
#include "publish/s3/S3PutRequest.h"

#include <QCryptographicHash>
#include <QTest>

// Every byte except letters, digits, the four marks - . _ ~ and the slash must come out as % and
// two upper-case hex digits. The slash stays because it separates the parts of the key in the URL
// path.
void S3PutRequestTest::encodeKey_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("encoded");
    QTest::newRow("unreserved stay") << "aZ09-._~"
                                     << "aZ09-._~";
    QTest::newRow("slashes stay") << "a/b/c.jpg"
                                  << "a/b/c.jpg";
    QTest::newRow("space") << "my cam.jpg"
                           << "my%20cam.jpg";
    // Some decoders read a bare + as a space, which would name a different object.
    QTest::newRow("plus is not a space") << "a+b.jpg"
                                         << "a%2Bb.jpg";
    // These characters may legally stand in a URL path, yet they must be escaped, because AWS
    // signatures are computed over a path with only the unreserved characters left as they are.
    QTest::newRow("sub-delims") << "(1)!*'$&,;=.jpg"
                                << "%281%29%21%2A%27%24%26%2C%3B%3D.jpg";
    QTest::newRow("gen-delims") << "a:b@c?d#e[f].jpg"
                                << "a%3Ab%40c%3Fd%23e%5Bf%5D.jpg";
    // The input is always taken as raw text, so a percent sign becomes %25 and is never kept as
    // the start of an existing escape.
    QTest::newRow("percent itself") << "100%.jpg"
                                    << "100%25.jpg";
    // Escaping works on UTF-8 bytes, not on characters: ö is the two bytes C3 B6 and becomes
    // %C3%B6.
    QTest::newRow("UTF-8 bytes, upper hex")
        << QString::fromUtf8("Größe/é.jpg") << "Gr%C3%B6%C3%9Fe/%C3%A9.jpg";
}

void S3PutRequestTest::encodeKey()
{
    QFETCH(QString, key);
    QFETCH(QString, encoded);
    QCOMPARE(S3PutRequest::encodeKey(key), encoded);
}

// The region is read from the host name where an Amazon host carries one; the other rows expect
// us-east-1 as the fallback.
void S3PutRequestTest::regionFromHost_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("region");
    QTest::newRow("dotted") << "s3.eu-central-1.amazonaws.com"
                            << "eu-central-1";
    QTest::newRow("dashed, older form") << "s3-us-west-2.amazonaws.com"
                                        << "us-west-2";
    QTest::newRow("dual-stack") << "s3.dualstack.ap-southeast-2.amazonaws.com"
                                << "ap-southeast-2";
    // The bucket label before s3 must be skipped, not taken for part of the service name.
    QTest::newRow("virtual host") << "cam.s3.eu-west-3.amazonaws.com"
                                  << "eu-west-3";
    // Matching ignores letter case and the region comes back in lower case, as the signing scope
    // needs it.
    QTest::newRow("letter case") << "S3.EU-NORTH-1.AmazonAWS.com"
                                 << "eu-north-1";
    QTest::newRow("three-part name") << "s3.us-gov-east-1.amazonaws.com"
                                     << "us-gov-east-1";
    QTest::newRow("three-part name, dashed") << "s3-us-gov-west-1.amazonaws.com"
                                             << "us-gov-west-1";
    QTest::newRow("China") << "cam.s3.cn-northwest-1.amazonaws.com.cn"
                           << "cn-northwest-1";
    QTest::newRow("global endpoint") << "s3.amazonaws.com"
                                     << "us-east-1";
    QTest::newRow("other service") << "abc.r2.cloudflarestorage.com"
                                   << "us-east-1";
    // The Amazon domain has to end the host name. Here it stands in the middle, so eu-central-1
    // must not be picked up.
    QTest::newRow("look-alike") << "s3.eu-central-1.amazonaws.com.evil.example"
                                << "us-east-1";
    QTest::newRow("loopback") << "127.0.0.1"
                              << "us-east-1";
}

void S3PutRequestTest::regionFromHost()
{
    QFETCH(QString, host);
    QFETCH(QString, region);
    QCOMPARE(S3PutRequest::regionFromHost(host), region);
}

// Without x-amz-content-sha256 libcurl 7.88 signs the empty body's hash; the header must carry
// this body's, and nothing that would be signed but not sent (an empty Expect) may appear.
void S3PutRequestTest::headers()
{
    // The length 24 takes in the whole literal: 2 bytes, 18 of text, CR, LF, the written NUL and
    // the closing one. Without it QByteArray would stop at the first NUL and hold 22 bytes, and a
    // hash cut short there would go unnoticed.
    const QByteArray body("\xff\xd8 not really a JPEG\r\n\0", 24);
    const QString hash
        = QString::fromLatin1(QCryptographicHash::hash(body, QCryptographicHash::Sha256).toHex());
    // The lists are compared whole, so order counts as well. An age of 60 adds Cache-Control, and
    // false leaves out the x-amz-acl line.
    QCOMPARE(S3PutRequest::headers(body, QStringLiteral("cam.jpg"), 60, false),
        QStringList({"Content-Type: image/jpeg", "x-amz-content-sha256: " + hash,
            "Cache-Control: max-age=60"}));
    // An age of 0 means no Cache-Control line at all, not max-age=0.
    QCOMPARE(S3PutRequest::headers(body, QStringLiteral("cam.jpg"), 0, true),
        QStringList({"Content-Type: image/jpeg", "x-amz-content-sha256: " + hash,
            "x-amz-acl: public-read"}));
    // An empty body still gets its hash header, holding the SHA-256 of zero bytes. Index 1 relies
    // on Content-Type coming first.
    QCOMPARE(S3PutRequest::headers({}, QStringLiteral("a.mp4"), 0, false).at(1),
        "x-amz-content-sha256: "
        "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    // This is the form libcurl's AWS signing option takes: two provider names, then region and
    // service, separated by colons.
    QCOMPARE(S3PutRequest::signingScope(QStringLiteral("eu-central-1")),
        QStringLiteral("aws:amz:eu-central-1:s3"));
}

// The type follows from the file name's extension in any letter case; a name without one falls
// back to application/octet-stream.
void S3PutRequestTest::contentType_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("type");
    QTest::newRow("jpg") << "vuestrellite.jpg"
                         << "image/jpeg";
    QTest::newRow("JPEG") << "CAM.JPEG"
                          << "image/jpeg";
    QTest::newRow("mp4") << "2026-12-16.mp4"
                         << "video/mp4";
    QTest::newRow("webm") << "day.webm"
                          << "video/webm";
    QTest::newRow("page") << "vuestrellite.htm"
                          << "text/html";
    QTest::newRow("unknown") << "notes"
                             << "application/octet-stream";
}

void S3PutRequestTest::contentType()
{
    QFETCH(QString, name);
    QFETCH(QString, type);
    QCOMPARE(S3PutRequest::contentTypeFor(name), type);
}

// The first part of the folder is the bucket; the remaining parts and the file name, joined by
// slashes, form the key. Three empty expected columns mark a row that must be refused.
void S3PutRequestTest::bucketAndKey_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("bucket");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("urlPath");
    QTest::newRow("bucket only") << "/cam/"
                                 << "a.jpg"
                                 << "cam"
                                 << "a.jpg"
                                 << "/cam/a.jpg";
    // The key keeps its plain space while the URL path carries %20, so the key must not be encoded
    // before it reaches make().
    QTest::newRow("prefix") << "/cam/site/live/"
                            << "a b.jpg"
                            << "cam"
                            << "site/live/a b.jpg"
                            << "/cam/site/live/a%20b.jpg";
    QTest::newRow("slashes optional") << "cam/p"
                                      << "a.jpg"
                                      << "cam"
                                      << "p/a.jpg"
                                      << "/cam/p/a.jpg";
    // Empty parts between slashes are dropped, so //cam//p// gives the same request as cam/p.
    QTest::newRow("doubled slashes") << "//cam//p//"
                                     << "a.jpg"
                                     << "cam"
                                     << "p/a.jpg"
                                     << "/cam/p/a.jpg";
    QTest::newRow("no bucket") << "/"
                               << "a.jpg"
                               << ""
                               << ""
                               << "";
    QTest::newRow("no file") << "/cam/"
                             << ""
                             << ""
                             << ""
                             << "";
    // The file must be a single name; a slash in it would quietly move the object into another
    // folder.
    QTest::newRow("file with a slash") << "/cam/"
                                       << "x/a.jpg"
                                       << ""
                                       << ""
                                       << "";
    // libcurl would resolve these in the URL and store somewhere else.
    QTest::newRow("dot-dot in folder") << "/cam/../other/"
                                       << "a.jpg"
                                       << ""
                                       << ""
                                       << "";
    QTest::newRow("dot-dot as bucket") << "/.."
                                       << "a.jpg"
                                       << ""
                                       << ""
                                       << "";
    QTest::newRow("dot-dot as file") << "/cam/"
                                     << ".."
                                     << ""
                                     << ""
                                     << "";
    // Just a part that is exactly two dots is refused. Names that merely contain them, such as ..x
    // and a..jpg, pass unchanged.
    QTest::newRow("dots in names") << "/cam/..x/"
                                   << "a..jpg"
                                   << "cam"
                                   << "..x/a..jpg"
                                   << "/cam/..x/a..jpg";
    // The NUL is added as a QChar because a QString built from a C string literal would end at it,
    // and the row would then test plain a.jpg.
    QTest::newRow("NUL in file") << "/cam/" << QString("a.jpg") + QChar(u'\0') + ".php"
                                 << ""
                                 << ""
                                 << "";
}

void S3PutRequestTest::bucketAndKey()
{
    QFETCH(QString, folder);
    QFETCH(QString, file);
    QFETCH(QString, bucket);
    QFETCH(QString, key);
    QFETCH(QString, urlPath);
    const S3PutRequest::Made made = S3PutRequest::make(folder, file);
    // An empty bucket column stands for refusal: make() must then return no request and a
    // non-empty error, and in the other rows exactly the reverse.
    QCOMPARE(made.request.has_value(), !bucket.isEmpty());
    QCOMPARE(made.error.isEmpty(), !bucket.isEmpty());
    // Refused rows are finished here; reading the empty optional below would be undefined.
    if (!made.request)
        return;
    QCOMPARE(made.request->bucket(), bucket);
    QCOMPARE(made.request->key(), key);
    QCOMPARE(made.request->urlPath(), urlPath);
}

void S3PutRequestTest::endpoint_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("baseUrl");
    QTest::addColumn<QString>("region");
    QTest::newRow("AWS") << "s3://s3.eu-central-1.amazonaws.com"
                         << "https://s3.eu-central-1.amazonaws.com:443"
                         << "eu-central-1";
    QTest::newRow("region given") << "s3://abc.r2.cloudflarestorage.com?region=auto"
                                  << "https://abc.r2.cloudflarestorage.com:443"
                                  << "auto";
    // Both sources name a region here, and the one in the query wins over eu-central-1 from the
    // host. The slash before the question mark is accepted.
    QTest::newRow("given beats host") << "s3://s3.eu-central-1.amazonaws.com/?region=us-west-1"
                                      << "https://s3.eu-central-1.amazonaws.com:443"
                                      << "us-west-1";
    QTest::newRow("plain HTTP gateway") << "s3+http://127.0.0.1:7480"
                                        << "http://127.0.0.1:7480"
                                        << "us-east-1";
    // Surrounding spaces and a trailing slash are dropped and the scheme matches in any letter
    // case, while the given port 9000 replaces 443.
    QTest::newRow("letter case, port") << " S3://minio.lan:9000/ "
                                       << "https://minio.lan:9000"
                                       << "us-east-1";
    QTest::newRow("IPv6") << "s3+http://[::1]:7480"
                          << "http://[::1]:7480"
                          << "us-east-1";
    // This row and the next hold the ends of the valid port range, 1 and 65535; the values just
    // outside, 0 and 65536, are among the refused endpoints.
    QTest::newRow("first port") << "s3://minio.lan:1"
                                << "https://minio.lan:1"
                                << "us-east-1";
    QTest::newRow("last port") << "s3+http://127.0.0.1:65535"
                               << "http://127.0.0.1:65535"
                               << "us-east-1";
}

void S3PutRequestTest::endpoint()
{
    QFETCH(QString, text);
    QFETCH(QString, baseUrl);
    QFETCH(QString, region);
    QVERIFY(S3Endpoint::isS3(text));
    const S3Endpoint::Parsed parsed = S3Endpoint::parse(text);
    // Stops the row with the parser's own message if nothing was parsed, before the endpoint is
    // dereferenced below.
    QVERIFY2(parsed.endpoint, qPrintable(parsed.error));
    QCOMPARE(parsed.endpoint->baseUrl(), baseUrl);
    QCOMPARE(parsed.endpoint->region, region);
}

void S3PutRequestTest::unusableEndpoint_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("isS3");
    QTest::newRow("FTP") << "ftp://host" << false;
    QTest::newRow("bare host") << "s3.amazonaws.com" << false;
    QTest::newRow("https") << "https://s3.amazonaws.com" << false;
    QTest::newRow("no host") << "s3://" << true;
    QTest::newRow("user in host") << "s3://key@host" << true;
    QTest::newRow("bad port") << "s3://host:99999" << true;
    QTest::newRow("port 0") << "s3://host:0" << true;
    QTest::newRow("one past the last port") << "s3://host:65536" << true;
    // An unknown option is an error instead of being ignored, so a mistyped setting shows up at
    // once.
    QTest::newRow("unknown option") << "s3://host?style=virtual" << true;
    // The region becomes part of the signing scope, where AWS signatures use the slash as a
    // separator.
    QTest::newRow("bad region") << "s3://host?region=a/b" << true;
    QTest::newRow("NUL in host") << QString("s3://127.0.0.1") + QChar(u'\0') + ".example" << true;
}

void S3PutRequestTest::unusableEndpoint()
{
    QFETCH(QString, text);
    QFETCH(bool, isS3);
    QCOMPARE(S3Endpoint::isS3(text), isS3);
    const S3Endpoint::Parsed parsed = S3Endpoint::parse(text);
    QVERIFY(!parsed.endpoint);
    QVERIFY(!parsed.error.isEmpty());
}
