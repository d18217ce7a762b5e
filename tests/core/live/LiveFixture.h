/*
 * Runs a LiveServer with a steady supply of frames, so tests can query it over HTTP with curl. A
 * camera thread offers frames to the hub, which encodes them through the counting callback for the
 * server to send out. Call start() before url(), which asks the server for its port.
 */
#pragma once

#include "live/LiveAccessKey.h"
#include "live/LiveFrameHub.h"
#include "live/LiveServer.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QTest>

#include <atomic>
#include <thread>

// A live view on a free loopback port, fed 30 camera frames a second (320 x 240, numbered)
// from a thread of its own, as the camera's side would.
struct LiveFixture
{
    static QByteArray jpeg(const QImage &image)
    {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "JPG", 80);
        return bytes;
    }

    // Atomic because the camera thread can count while a test reads.
    std::atomic<int> encodes = 0;
    LiveFrameHub hub{[this](const QImage &frame) {
                         ++encodes;
                         return jpeg(frame);
                     },
        10};
    QByteArray latest = "latest-jpeg";
    // Refers to hub, so it must be declared after it and is destroyed before it.
    LiveServer server{hub, [this] { return latest; }};
    LiveServerOptions options;
    std::atomic<bool> feeding = true;
    std::thread camera;

    explicit LiveFixture(int maxViewers = 16)
    {
        options.port = 0;
        options.key = LiveAccessKey::generate();
        options.title = "Garden <&> cam";
        options.maxViewers = maxViewers;
        camera = std::thread([this] {
            for (int n = 0; feeding; ++n) {
                QImage frame(320, 240, QImage::Format_RGB32);
                frame.fill(QColor::fromHsv(n % 360, 200, 200));
                hub.offer(frame);
                std::this_thread::sleep_for(std::chrono::milliseconds(33));
            }
        });
    }
    ~LiveFixture()
    {
        // The thread uses hub and must be joined before the members go; destroying a joinable
        // std::thread ends the program.
        server.stop();
        feeding = false;
        camera.join();
    }

    QString start() { return server.start(options); }
    QString url(const QString &path, const QByteArray &key) const
    {
        // A null key leaves out the query, an empty one still gives "?key=".
        return QStringLiteral("http://127.0.0.1:%1%2%3")
            .arg(server.port())
            .arg(path, key.isNull() ? QString() : "?key=" + QString::fromLatin1(key));
    }
    QString url(const QString &path) const { return url(path, options.key); }

    // curl's answer: the status code, the headers and the body.
    struct Answer
    {
        int status = 0;
        QByteArray headers;
        QByteArray body;
    };
    static Answer curl(const QStringList &arguments, int timeoutMs = 10000)
    {
        QProcess process;
        process.start(
            "curl", QStringList{"-s", "-D", "/dev/stderr", "--max-time", "8"} + arguments);
        if (!process.waitForFinished(timeoutMs))
            process.kill();
        Answer answer;
        answer.headers = process.readAllStandardError();
        answer.body = process.readAllStandardOutput();
        // "HTTP/1.1 200 OK" gives 200; without an answer the status is 0.
        const QList<QByteArray> first = answer.headers.split('\n').value(0).split(' ');
        answer.status = first.value(1).toInt();
        return answer;
    }
};
