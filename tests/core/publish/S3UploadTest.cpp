/*
 * Uploads pictures through SchemeUploader to a local object storage gateway, then asks the gateway
 * with a separate client, S3TestClient, what it really stored. initTestCase comes first: it skips
 * the whole class if the gateway cannot be used, and makes the buckets that later tests count on.
 * A test usually writes a local file, builds a request with requestFor, changes the fields it is
 * about and hands it to upload, which returns the outcome together with whether the sent callback
 * ran. The gateway and its buckets are shared by the tests, so object names and folders are chosen
 * to keep one test's objects out of another's checks.
 */
#include "S3UploadTest.h"

#include "PublishFixtures.h"
#include "RadosGatewayProcess.h"
#include "S3TestClient.h"
#include "publish/SchemeUploader.h"
#include "publish/s3/S3PutRequest.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <atomic>
#include <thread>

using namespace PublishFixtures;

namespace {

const QString Bucket = QStringLiteral("cam");
const QString FarBucket = QStringLiteral("far-away"); // in another region

// Address for S3TestClient; uploads get serverText() instead. shared() is null when the gateway is
// unusable, and the skip in initTestCase keeps the tests from getting here in that case.
QString gatewayUrl()
{
    return RadosGatewayProcess::shared()->url();
}

// Gives a request that succeeds as it stands, so a failing test differs from a good upload only in
// the fields it overwrites.
UploadRequest requestFor(const QString &localFile, const QString &remoteFile)
{
    UploadRequest request;
    request.hostName = RadosGatewayProcess::shared()->serverText();
    request.userName = RadosGatewayProcess::accessKey();
    request.userPassword = RadosGatewayProcess::secretKey();
    // The first part of the folder is the bucket and the rest begins the key: with remoteFile
    // "pic.jpg" the object is "live/pic.jpg" in bucket "cam".
    request.remoteDirectory = QStringLiteral("/cam/live/");
    request.localFile = localFile;
    request.remoteFile = remoteFile;
    return request;
}

struct Upload
{
    // sent starts as false and is set only by the callback, so it stays false when an upload ends
    // before the sending is complete.
    UploadOutcome outcome;
    bool sent = false;
};

Upload upload(Uploader &uploader, const UploadRequest &request)
{
    Upload result;
    // The callback writes to a local variable by reference, so it must run before run() returns.
    result.outcome = uploader.run(request, {}, [&result] { result.sent = true; });
    return result;
}

// Takes encodeKey from the code under test, so a GET by this path could agree with an upload even
// if both encoded the key wrongly. The listing compared in keysStoredUnderTheirNames is the
// independent check.
QString objectPath(const QString &key)
{
    return u'/' + Bucket + u'/' + S3PutRequest::encodeKey(key);
}

// The keys a bucket lists under a prefix, decoded by the gateway itself.
QStringList listedKeys(const QString &prefix, const QString &bucket = Bucket)
{
    // The prefix is percent-encoded because a space or a plus would change the query: "keys plus/"
    // goes out as "keys%20plus%2F". The last argument signs the request; without it a private
    // bucket refuses to list.
    const S3TestClient::Reply list = S3TestClient::request(QStringLiteral("GET"), gatewayUrl(),
        u'/' + bucket + QStringLiteral("?prefix=")
            + QString::fromLatin1(QUrl::toPercentEncoding(prefix)),
        true);
    // Captures the text as it stands in the XML. A key with & or < would come back as an entity,
    // so names used with this helper must do without them.
    static const QRegularExpression key(QStringLiteral("<Key>([^<]*)</Key>"));
    QStringList keys;
    for (const QRegularExpressionMatch &m : key.globalMatch(QString::fromUtf8(list.body)))
        keys << m.captured(1);
    return keys;
}

} // namespace

void S3UploadTest::initTestCase()
{
    // A skip in initTestCase makes Qt Test skip all the test functions, which is why they use
    // shared() without checking it again.
    if (!RadosGatewayProcess::shared())
        QSKIP(qPrintable(RadosGatewayProcess::whyUnusable()));
    QVERIFY(S3TestClient::makeBucket(gatewayUrl(), Bucket));
    QVERIFY(S3TestClient::makeBucket(gatewayUrl(), FarBucket));
    // The bucket has to exist before it can be moved, and the HTTP 301 row of
    // failuresCarryServiceCode depends on the move.
    QVERIFY(RadosGatewayProcess::shared()->moveToAnotherRegion(FarBucket));
}

void S3UploadTest::storesBytesAndHeaders()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("pic.jpg"));
    SchemeUploader uploader(limits(std::chrono::seconds(5), std::chrono::seconds(10)));
    // The second upload replaces the first under the same name.
    for (const int size : {70000, 1234}) {
        // The larger picture goes first, so bytes left over from it would show up behind the 1234
        // of the second. The size narrowed to char also makes the second argument differ between
        // the rounds: 70000 gives 112, and 1234 gives 210, or -46 where char is signed.
        const QByteArray bytes = pictureBytes(size, char(size));
        QVERIFY(writeFile(file, bytes));
        UploadRequest request = requestFor(file, QStringLiteral("vuestrellite.jpg"));
        // Must come back below as max-age=300 in the Cache-Control header.
        request.cacheSeconds = 300;
        const Upload done = upload(uploader, request);
        QVERIFY2(done.outcome.ok(), qPrintable(done.outcome.result.error));
        QVERIFY(done.sent);
        const QString path = objectPath(QStringLiteral("live/vuestrellite.jpg"));
        const auto got = S3TestClient::request(QStringLiteral("GET"), gatewayUrl(), path, true);
        QCOMPARE(got.status, 200L);
        QCOMPARE(got.body, bytes);
        const auto head = S3TestClient::request(QStringLiteral("HEAD"), gatewayUrl(), path, true);
        QCOMPARE(head.headers.value("content-type"), QByteArray("image/jpeg"));
        QCOMPARE(head.headers.value("cache-control"), QByteArray("max-age=300"));
    }
}

// The status is what a visitor without keys gets. The column is long and the values carry an L
// because Qt Test wants the types of column, QFETCH and QCOMPARE to match exactly.
void S3UploadTest::publicOnlyWhenTicked_data()
{
    QTest::addColumn<bool>("publicRead");
    QTest::addColumn<long>("anonymousStatus");
    QTest::newRow("private") << false << 403L;
    QTest::newRow("public") << true << 200L;
}

void S3UploadTest::publicOnlyWhenTicked()
{
    QFETCH(bool, publicRead);
    QFETCH(long, anonymousStatus);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("pic.jpg"));
    const QByteArray bytes = pictureBytes(5000, 3);
    QVERIFY(writeFile(file, bytes));
    // The bool turns into 0 or 1, giving acl-0.jpg and acl-1.jpg. With an object for each row, the
    // access right of one cannot carry over to the other.
    const QString name = QStringLiteral("acl-%1.jpg").arg(publicRead);
    UploadRequest request = requestFor(file, name);
    request.publicRead = publicRead;
    SchemeUploader uploader(limits(std::chrono::seconds(5), std::chrono::seconds(10)));
    QVERIFY(upload(uploader, request).outcome.ok());
    // The final false sends the request unsigned; a signed one could read the private object too
    // and prove nothing.
    const auto got = S3TestClient::request(
        QStringLiteral("GET"), gatewayUrl(), objectPath(QStringLiteral("live/") + name), false);
    QCOMPARE(got.status, anonymousStatus);
    if (publicRead)
        QCOMPARE(got.body, bytes);
}

void S3UploadTest::failuresCarryServiceCode_data()
{
    QTest::addColumn<QString>("server");
    QTest::addColumn<QString>("secret");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("expected");
    const QString gateway = RadosGatewayProcess::shared()->serverText();
    const QString secret = RadosGatewayProcess::secretKey();
    QTest::newRow("wrong secret") << gateway << "not-the-secret-key"
                                  << "/cam/"
                                  << "SignatureDoesNotMatch (HTTP 403)";
    QTest::newRow("missing bucket") << gateway << secret << "/no-such-bucket/"
                                    << "NoSuchBucket (HTTP 404)";
    // A redirect stores nothing: the bucket must be written with its own region's server.
    QTest::newRow("bucket in another region")
        << gateway << secret << u'/' + FarBucket + u'/' << "(HTTP 301)";
    // Nothing answers at this port, so there is no service code to report and the expected text is
    // libcurl's own.
    QTest::newRow("unreachable") << QStringLiteral("s3+http://127.0.0.1:%1").arg(closedPort())
                                 << secret << "/cam/"
                                 << "Couldn't connect to server";
    QTest::newRow("certificate not trusted")
        << QStringLiteral("s3://127.0.0.1:%1").arg(RadosGatewayProcess::shared()->port()) << secret
        << "/cam/"
        << "SSL";
}

void S3UploadTest::failuresCarryServiceCode()
{
    QFETCH(QString, server);
    QFETCH(QString, secret);
    QFETCH(QString, folder);
    QFETCH(QString, expected);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("pic.jpg"));
    QVERIFY(writeFile(file, pictureBytes(2000)));
    UploadRequest request = requestFor(file, QStringLiteral("fail.jpg"));
    request.hostName = server;
    request.userPassword = secret;
    request.remoteDirectory = folder;
    SchemeUploader uploader(limits(std::chrono::seconds(5), std::chrono::seconds(10)));
    const Upload done = upload(uploader, request);
    QVERIFY(!done.outcome.ok());
    QVERIFY(!done.sent);
    // Even a refused connection counts as a failure of PutFile. Connect is the step reported for
    // keys that are turned down before any request, as in lineBreakInKeysNeverSent.
    QCOMPARE(done.outcome.failedStep, UploadOutcome::Step::PutFile);
    QVERIFY2(done.outcome.result.error.contains(expected), qPrintable(done.outcome.result.error));
    // Looks for the secret of this row, so a mistyped one must not be quoted either.
    QVERIFY(!done.outcome.result.error.contains(secret));
}

// The access key goes into the Authorization header, where a line break would end it and
// start a header of the sender's choosing; a NUL would cut the key short. Neither key is sent
// at all then, and the reason never quotes the secret.
void S3UploadTest::lineBreakInKeysNeverSent_data()
{
    QTest::addColumn<QString>("accessKey");
    QTest::addColumn<QString>("secretKey");
    QTest::addColumn<QString>("reason");
    const QString access = RadosGatewayProcess::accessKey();
    const QString secret = RadosGatewayProcess::secretKey();
    const QString header = QStringLiteral("X-Injected-By-Key: yes");
    QTest::newRow("access key CR LF")
        << access + "\r\n" + header << secret << "The access key contains a line break (CR or LF)";
    // The NUL is added as a QChar because a "\0" literal would be read as an empty C string and
    // add nothing.
    QTest::newRow("access key NUL")
        << access + QChar(u'\0') + header << secret << "The access key contains a NUL character";
    QTest::newRow("secret key LF")
        << access << secret + "\n" + header << "The secret key contains a line break (CR or LF)";
    QTest::newRow("secret key NUL")
        << access << secret + QChar(u'\0') + header << "The secret key contains a NUL character";
}

void S3UploadTest::lineBreakInKeysNeverSent()
{
    QFETCH(QString, accessKey);
    QFETCH(QString, secretKey);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("pic.jpg"));
    QVERIFY(writeFile(file, pictureBytes(2000)));
    UploadRequest request = requestFor(file, QStringLiteral("x.jpg"));
    // A folder used by no other test, so the listing at the end must be empty unless one of these
    // uploads got through.
    request.remoteDirectory = QStringLiteral("/cam/injected/");
    request.userName = accessKey;
    request.userPassword = secretKey;
    SchemeUploader uploader(limits(std::chrono::seconds(5), std::chrono::seconds(10)));
    const Upload done = upload(uploader, request);

    QVERIFY(!done.sent);
    QCOMPARE(done.outcome.failedStep, UploadOutcome::Step::Connect);
    QCOMPARE(done.outcome.result.replyCode, 0L); // no request, so no reply
    QVERIFY2(done.outcome.result.error.startsWith(reason), qPrintable(done.outcome.result.error));
    // Compares with the gateway's real secret, not the secretKey of the row. The longer value of
    // the last two rows would not match a message that quoted just the part before the break.
    QVERIFY2(!done.outcome.result.error.contains(RadosGatewayProcess::secretKey()),
        qPrintable(done.outcome.result.error));
    QCOMPARE(listedKeys(QStringLiteral("injected/")), QStringList());
}

// libcurl resolves "." and ".." in the URL's path, so the picture would land in another bucket
// than the one the messages name.
void S3UploadTest::dotSegmentsInFolderRefused_data()
{
    // Once resolved, both folders lead to "/other/", so a picture that slipped through would be
    // "dots.jpg" in the bucket "other".
    QTest::addColumn<QString>("folder");
    QTest::newRow("parent") << "/cam/../other/";
    QTest::newRow("current") << "/./other/";
}

void S3UploadTest::dotSegmentsInFolderRefused()
{
    QFETCH(QString, folder);
    const QString other = QStringLiteral("other");
    // The bucket must exist, or a misdirected upload would fail for want of it and leave no trace
    // to find. This runs once per row, so makeBucket has to succeed for a bucket that is already
    // there.
    QVERIFY(S3TestClient::makeBucket(gatewayUrl(), other));
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("pic.jpg"));
    QVERIFY(writeFile(file, pictureBytes(2000)));
    UploadRequest request = requestFor(file, QStringLiteral("dots.jpg"));
    request.remoteDirectory = folder;
    SchemeUploader uploader(limits(std::chrono::seconds(5), std::chrono::seconds(10)));
    const Upload done = upload(uploader, request);

    QVERIFY(!done.sent);
    QCOMPARE(done.outcome.failedStep, UploadOutcome::Step::PutFile);
    QVERIFY2(done.outcome.result.error.contains(
                 QStringLiteral("The folder \"%1\" has a \".\" or \"..\" part").arg(folder)),
        qPrintable(done.outcome.result.error));
    // An empty prefix lists the whole bucket, so an object under any name would be noticed.
    QCOMPARE(listedKeys(QString(), other), QStringList());
}

// Characters that change their meaning in a URL if left as they are: "100%.jpg", for example, has
// to travel as "100%25.jpg" to be stored with a single percent sign.
void S3UploadTest::keysStoredUnderTheirNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("space") << "my cam.jpg";
    QTest::newRow("plus") << "a+b.jpg";
    QTest::newRow("parentheses") << "cam (1).jpg";
    QTest::newRow("non-ASCII") << QString::fromUtf8("Kamera Größe é.jpg");
    QTest::newRow("percent") << "100%.jpg";
}

void S3UploadTest::keysStoredUnderTheirNames()
{
    QFETCH(QString, name);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("pic.jpg"));
    const QByteArray bytes = pictureBytes(3000, char(name.size()));
    QVERIFY(writeFile(file, bytes));
    UploadRequest request = requestFor(file, name);
    // The folder is named after the row, "/cam/keys plus/" for example, so the listing below holds
    // this row's object alone. It also puts a space into the key of every row.
    request.remoteDirectory = QStringLiteral("/cam/keys %1/").arg(QTest::currentDataTag());
    SchemeUploader uploader(limits(std::chrono::seconds(5), std::chrono::seconds(10)));
    const Upload done = upload(uploader, request);
    QVERIFY2(done.outcome.ok(), qPrintable(done.outcome.result.error));
    const QString key = QStringLiteral("keys %1/").arg(QTest::currentDataTag()) + name;
    // Comparing the whole list catches a wrong name as well as a missing one, such as "a b.jpg"
    // stored for "a+b.jpg".
    QCOMPARE(listedKeys(QStringLiteral("keys %1/").arg(QTest::currentDataTag())), QStringList{key});
    QCOMPARE(S3TestClient::request(QStringLiteral("GET"), gatewayUrl(), objectPath(key), true).body,
        bytes);
}

// A single PUT is atomic at the service: a visitor gets one whole picture or the other.
void S3UploadTest::readerNeverSeesPartialPicture()
{
    QTemporaryDir dir;
    // Length and content both differ, so a cut or mixed picture equals neither of the two.
    const QByteArray pictures[] = {pictureBytes(150000, 1), pictureBytes(90000, 2)};
    const QString files[]
        = {dir.filePath(QStringLiteral("a.jpg")), dir.filePath(QStringLiteral("b.jpg"))};
    QVERIFY(writeFile(files[0], pictures[0]) && writeFile(files[1], pictures[1]));
    SchemeUploader uploader(limits(std::chrono::seconds(5), std::chrono::seconds(10)));
    // The object must exist before the reader starts, or its first reads would get a 404 and count
    // as bad.
    QVERIFY(upload(uploader, requestFor(files[0], QStringLiteral("busy.jpg"))).outcome.ok());
    const QString path = objectPath(QStringLiteral("live/busy.jpg"));
    std::atomic_bool done = false;
    // Plain ints are enough: only the reader thread changes them, and this thread looks at them
    // after join().
    int reads = 0, bad = 0;
    std::thread reader([&] {
        while (!done) {
            const auto got = S3TestClient::request(QStringLiteral("GET"), gatewayUrl(), path, true);
            ++reads;
            bad += got.status != 200 || (got.body != pictures[0] && got.body != pictures[1]);
        }
    });
    // Failures are counted here and checked after join(). A QVERIFY inside the loop would return
    // from the function with the thread still running, and destroying a joinable std::thread ends
    // the program.
    int failed = 0;
    // Begins with files[1], since files[0] is already stored, and then alternates, so each upload
    // replaces the other picture.
    for (int i = 1; i <= 200; ++i)
        failed
            += !upload(uploader, requestFor(files[i % 2], QStringLiteral("busy.jpg"))).outcome.ok();
    done = true;
    reader.join();
    QCOMPARE(failed, 0);
    QCOMPARE(bad, 0);
    QVERIFY2(reads > 20, qPrintable(QString::number(reads))); // the reader really overlapped
}

// A gateway that takes the request and never answers is given up after the stall limit,
// as an FTP server would be.
void S3UploadTest::silentGatewayIsGivenUp()
{
    QTcpServer silent; // accepted by the kernel, never answered
    QVERIFY(silent.listen(QHostAddress::LocalHost));
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("pic.jpg"));
    QVERIFY(writeFile(file, pictureBytes(2000)));
    UploadRequest request = requestFor(file, QStringLiteral("x.jpg"));
    request.hostName = QStringLiteral("s3+http://127.0.0.1:%1").arg(silent.serverPort());
    SchemeUploader uploader(limits(std::chrono::seconds(2), std::chrono::seconds(2)));
    QElapsedTimer clock;
    clock.start();
    const Upload done = upload(uploader, request);
    QVERIFY(!done.outcome.ok());
    QVERIFY(!done.sent);
    QVERIFY2(done.outcome.result.error.contains(QLatin1String("Timeout")),
        qPrintable(done.outcome.result.error));
    // Far above the two limits of 2 seconds, so a slow machine passes while an upload that hangs
    // without end does not.
    QVERIFY2(clock.elapsed() < 20000, qPrintable(QString::number(clock.elapsed())));
}
