#include "CountdownRulesTest.h"

#include "schedule/Countdown.h"

#include <QTest>

namespace {

// One letter a tick: '.' counted, 'w' warning, 'c' capture (the caller reloads after it).
QString run(qint32 length, int ticks)
{
    qint32 stored = 0;
    qint32 left = 0;
    Countdown countdown(stored, left);
    countdown.set(length);
    QString seen;
    for (int i = 0; i < ticks; ++i) {
        const Countdown::Tick tick = countdown.tick(false);
        seen += tick.capture ? u'c' : tick.warn ? u'w' : u'.';
        if (tick.capture)
            countdown.set(countdown.length());
    }
    return seen;
}

} // namespace

void CountdownRulesTest::ticksWarnAndCapture_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<QString>("seen");
    QTest::newRow("10 s") << 10 << "....w....c....w....c";
    QTest::newRow("5 s: the warning would fall on the start") << 5 << "....c....c....c....c";
    QTest::newRow("6 s") << 6 << "w....cw....cw....cw.";
    // Stored lengths the list does not offer: one picture a tick, never more.
    QTest::newRow("0 s") << 0 << "cccccccccccccccccccc";
    QTest::newRow("-5 s") << -5 << "cccccccccccccccccccc";
}

void CountdownRulesTest::ticksWarnAndCapture()
{
    QFETCH(int, length);
    QFETCH(QString, seen);
    QCOMPARE(run(length, int(seen.size())), seen);
}

void CountdownRulesTest::tickDuringACycleIsDropped()
{
    qint32 length = 0;
    qint32 left = 0;
    Countdown countdown(length, left);
    countdown.set(2);
    const Countdown::Tick dropped = countdown.tick(true);
    QVERIFY(dropped.dropped && !dropped.capture);
    QCOMPARE(left, 2);
    QVERIFY(!countdown.tick(false).capture);
    QVERIFY(countdown.tick(false).capture);
    QCOMPARE(length, 2); // the caller's own state is what counts
}

void CountdownRulesTest::pauseHoldsOnlyARunningCountdown()
{
    qint32 length = 0;
    qint32 left = 0;
    Countdown countdown(length, left);
    countdown.pause();
    QVERIFY(!countdown.resume()); // stopped: nothing to resume
    countdown.start();
    countdown.pause();
    QVERIFY(countdown.resume());
    QVERIFY(!countdown.resume()); // once
    countdown.pause();
    countdown.stop(); // the user stopped it during the cycle
    countdown.start(); // and started it again
    QVERIFY(!countdown.resume()); // already ticking: nothing held it
}
