#include "VideoPublishingTest.h"

#include "publish/VideoPublishing.h"
#include "publish/s3/S3PutRequest.h"

#include <QTest>

namespace {

UploadRequest picture(const QString &server, const QString &folder)
{
    return {server, QStringLiteral("AKID"), QStringLiteral("secret"), folder,
        QStringLiteral("/tmp/vuestrellite.jpg"), QStringLiteral("vuestrellite.jpg"), 60, true};
}

} // namespace

// The key is what the S3 layer makes of the folder and the name, so the rows check where
// the object really lands. Empty key: no video upload for that server.
void VideoPublishingTest::request_data()
{
    QTest::addColumn<QString>("server");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("video");
    QTest::addColumn<QString>("key");
    const QString mp4 = QStringLiteral("/home/me/Videos/day.mp4");
    QTest::newRow("beside the picture") << "s3://s3.eu-central-1.amazonaws.com"
                                        << "/cam/live/" << mp4 << "live/timelapse/day.mp4";
    QTest::newRow("folder without the last slash")
        << "s3+http://127.0.0.1:7480"
        << "/cam/live" << mp4 << "live/timelapse/day.mp4";
    QTest::newRow("bucket alone") << "S3://host"
                                  << "/cam/" << mp4 << "timelapse/day.mp4";
    QTest::newRow("name as the file has it")
        << "s3://host"
        << "/cam/" << QStringLiteral("/v/Sommer (Tag 1)+ä.webm")
        << QStringLiteral("timelapse/Sommer (Tag 1)+ä.webm");
    QTest::newRow("plain FTP") << "ftp.example.org"
                               << "/cam/" << mp4 << "";
    QTest::newRow("FTPS") << "ftps://ftp.example.org"
                          << "/cam/" << mp4 << "";
    QTest::newRow("SFTP") << "sftp://host"
                          << "/cam/" << mp4 << "";
}

void VideoPublishingTest::request()
{
    QFETCH(QString, server);
    QFETCH(QString, folder);
    QFETCH(QString, video);
    QFETCH(QString, key);
    QCOMPARE(VideoPublishing::possible(server), !key.isEmpty());
    const std::optional<UploadRequest> made
        = VideoPublishing::request(picture(server, folder), video);
    QCOMPARE(made.has_value(), !key.isEmpty());
    if (!made)
        return;
    QCOMPARE(made->localFile, video);
    const S3PutRequest::Made put = S3PutRequest::make(made->remoteDirectory, made->remoteFile);
    QVERIFY2(put.request, qPrintable(put.error));
    QCOMPARE(put.request->bucket(), QStringLiteral("cam"));
    QCOMPARE(put.request->key(), key);
}

// Same server and keys as the picture and the same Public choice, but no cache age: the
// capture interval says nothing about how long a video stays current.
void VideoPublishingTest::keepsTheKeysAndTheAccess()
{
    const UploadRequest pic = picture(QStringLiteral("s3://host"), QStringLiteral("/cam/"));
    for (const bool publicRead : {false, true}) {
        UploadRequest from = pic;
        from.publicRead = publicRead;
        const UploadRequest video = *VideoPublishing::request(from, QStringLiteral("/v/day.mp4"));
        QCOMPARE(video.hostName, pic.hostName);
        QCOMPARE(video.userName, pic.userName);
        QCOMPARE(video.userPassword, pic.userPassword);
        QCOMPARE(video.publicRead, publicRead);
        QCOMPARE(video.cacheSeconds, 0);
    }
}
