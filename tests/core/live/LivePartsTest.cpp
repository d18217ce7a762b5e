#include "LivePartsTest.h"

#include "capture/CaptionCompositor.h"
#include "capture/JpegEncoder.h"
#include "live/LiveAccessKey.h"
#include "live/LiveFeed.h"
#include "live/LiveFrameHub.h"
#include "live/LiveLockout.h"
#include "live/LiveViewSettings.h"

#include "settings/SettingsFile.h"

#include <QFile>

#include <QTest>

using namespace std::chrono_literals;

void LivePartsTest::keyIsRandomAndComparedWhole()
{
    const QByteArray key = LiveAccessKey::generate();
    QCOMPARE(key.size(), 32);
    QVERIFY(QByteArray::fromHex(key).toHex() == key);
    QVERIFY(LiveAccessKey::generate() != key);
    QVERIFY(LiveAccessKey::matches(key, key));
    for (const QByteArray &wrong :
        {QByteArray(), key.left(31), key + "0", key.left(31) + "x", QByteArray(32, '0')})
        QVERIFY2(!LiveAccessKey::matches(wrong, key), wrong.constData());
    QVERIFY(!LiveAccessKey::matches("", "")); // no key set: nothing is let in
}

void LivePartsTest::lockoutAfterTenFailuresInAMinute()
{
    LiveLockout lockout;
    const LiveLockout::Clock::time_point start;
    for (int i = 0; i < 9; ++i)
        lockout.failed("192.0.2.1", start + i * 1s);
    QVERIFY(!lockout.refused("192.0.2.1", start + 9s));
    lockout.failed("192.0.2.1", start + 59s); // the tenth within the minute
    QVERIFY(lockout.refused("192.0.2.1", start + 59s));
    QVERIFY(!lockout.refused("192.0.2.2", start + 59s)); // another address is not touched
    QVERIFY(lockout.refused("192.0.2.1", start + 118s));
    QVERIFY(!lockout.refused("192.0.2.1", start + 119s)); // a minute later, let in again

    // Ten failures spread over more than a minute never lock out.
    LiveLockout slow;
    for (int i = 0; i < 30; ++i)
        slow.failed("192.0.2.3", start + i * 7s);
    QVERIFY(!slow.refused("192.0.2.3", start + 210s));
}

void LivePartsTest::hubEncodesOnceOnlyWhileWatchedAtTheRate()
{
    int encodes = 0;
    LiveFrameHub hub(
        [&](const QImage &) {
            ++encodes;
            return QByteArray("jpeg");
        },
        10);
    QImage frame(8, 8, QImage::Format_RGB32);
    const LiveFrameHub::Clock::time_point t0;
    QVERIFY(!hub.offer(frame, t0)); // nobody watches
    QCOMPARE(encodes, 0);
    QVERIFY(hub.addViewer(2));
    QVERIFY(hub.addViewer(2));
    QVERIFY(!hub.addViewer(2)); // the most viewers
    // 30 camera frames a second for a second, two viewers: ten encodes.
    for (int i = 0; i < 30; ++i)
        hub.offer(frame, t0 + i * 33ms + 1s);
    QCOMPARE(encodes, 10);
    hub.removeViewer();
    hub.removeViewer();
    QVERIFY(!hub.offer(frame, t0 + 5s));
    QCOMPARE(encodes, 10);
}

void LivePartsTest::hubParksAViewerUntilTheNextFrame()
{
    LiveFrameHub hub([](const QImage &) { return QByteArray("jpeg"); }, 10);
    QVERIFY(hub.addViewer(1));
    const quint64 generation = hub.generation();
    int parked = 0;
    int woken = 0;
    LiveFrameHub::Frame got = hub.next(
        0, generation, [&] { ++parked; }, [&] { ++woken; });
    QVERIFY(!got.jpeg && !got.ended);
    QCOMPARE(parked, 1);
    QVERIFY(hub.offer(QImage(8, 8, QImage::Format_RGB32)));
    QCOMPARE(woken, 1);
    got = hub.next(
        0, generation, [&] { ++parked; }, [&] { ++woken; });
    QVERIFY(got.jpeg);
    QCOMPARE(*got.jpeg, QByteArray("jpeg"));
    // Nothing newer: parked again; a new key ends the stream and wakes it.
    QVERIFY(!hub.next(
                    got.sequence, generation, [&] { ++parked; }, [&] { ++woken; })
                 .jpeg);
    hub.endStreams();
    QCOMPARE(woken, 2);
    QVERIFY(hub.next(
                   got.sequence, generation, [] {}, [] {})
                .ended);
}

void LivePartsTest::settingsDefaultOffAndLoopback()
{
    QFile::remove(SettingsFile::path());
    const LiveViewOptions o = LiveViewSettings::read();
    QVERIFY(!o.enabled);
    QCOMPARE(o.port, 8080);
    QCOMPARE(o.maxViewers, 16);
    QCOMPARE(o.framesPerSecond, 10);
    QVERIFY(o.captions);
    const LiveServerOptions server = LiveViewSettings::serverOptions(o);
    QCOMPARE(server.address, QHostAddress(QHostAddress::LocalHost));
    // An address that cannot be read keeps the view on this computer.
    LiveViewOptions named = o;
    named.reach = LiveViewOptions::Reach::Address;
    named.address = "my.router";
    QCOMPARE(LiveViewSettings::serverOptions(named).address, QHostAddress(QHostAddress::LocalHost));
    named.address = "192.168.1.20";
    QCOMPARE(LiveViewSettings::serverOptions(named).address, QHostAddress("192.168.1.20"));
    named.reach = LiveViewOptions::Reach::LocalNetwork;
    QCOMPARE(LiveViewSettings::serverOptions(named).address, QHostAddress(QHostAddress::Any));
}

void LivePartsTest::settingsRoundTrip()
{
    LiveViewOptions o;
    o.enabled = true;
    o.reach = LiveViewOptions::Reach::Address;
    o.address = "::1";
    o.port = 9090;
    o.maxViewers = 3;
    o.framesPerSecond = 5;
    o.captions = false;
    o.certificateFile = "/home/me/cert.pem";
    o.privateKeyFile = "/home/me/key.pem";
    QVERIFY(LiveViewSettings::write(o));
    const LiveViewOptions back = LiveViewSettings::read();
    QCOMPARE(back.enabled, true);
    QCOMPARE(back.reach, LiveViewOptions::Reach::Address);
    QCOMPARE(back.address, QString("::1"));
    QCOMPARE(back.port, 9090);
    QCOMPARE(back.maxViewers, 3);
    QCOMPARE(back.framesPerSecond, 5);
    QCOMPARE(back.captions, false);
    QCOMPARE(back.certificateFile, QString("/home/me/cert.pem"));
    QCOMPARE(back.privateKeyFile, QString("/home/me/key.pem"));
}

// The title drawn on the live frames follows the user's changes.
void LivePartsTest::feedCaptionsFollowTheTitle()
{
    LiveFeed::Settings settings;
    settings.caption.title = "First title";
    settings.caption.topLine = false; // no time on the frames: they differ by the title only
    LiveFeed feed(settings, {});
    QImage frame(320, 240, QImage::Format_RGB32);
    frame.fill(Qt::darkGreen);
    feed.frame(frame);
    const QImage first = QImage::fromData(*feed.hub().snapshot(), "JPG");
    feed.setCaption(settings.caption, false);
    const QImage bare = QImage::fromData(*feed.hub().snapshot(), "JPG");
    settings.caption.title = "Another title";
    feed.setCaption(settings.caption, true);
    const QImage second = QImage::fromData(*feed.hub().snapshot(), "JPG");
    QCOMPARE(first.size(), QSize(320, 240));
    QVERIFY(first != second);
    QVERIFY(first != bare);
    // Without captions the frame is the camera's alone, green to the edge.
    QVERIFY(qAbs(bare.pixelColor(160, 5).green() - 128) < 20);
}

// The live frames carry what the captured pictures carry: the date in the user's pattern (one
// without fields here, so that the clock does not matter), the second line and the edge.
void LivePartsTest::feedDrawsTheCaptionGroup()
{
    LiveFeed::Settings settings;
    settings.caption.title = "Garden";
    settings.caption.extras.dateTimeFormat = "'Today'";
    settings.caption.extras.secondLine = "Harbour, 12 °C";
    settings.caption.extras.edge = CaptionExtras::TextEdge::Shadow;
    settings.caption.extras.bandOpacity = 30;
    LiveFeed feed(settings, {});
    QImage frame(320, 240, QImage::Format_RGB32);
    frame.fill(Qt::darkGreen);
    feed.frame(frame);

    JpegEncoder jpeg;
    const QImage expected
        = CaptionCompositor::compose(frame, frame.size(), settings.caption, "Today");
    QCOMPARE(*feed.hub().snapshot(), jpeg.encode(expected, settings.quality).bytes.toByteArray());
}
