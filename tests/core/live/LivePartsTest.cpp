#include "LivePartsTest.h"

#include "live/LiveAccessKey.h"
#include "live/LiveFrameHub.h"
#include "live/LiveLockout.h"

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
