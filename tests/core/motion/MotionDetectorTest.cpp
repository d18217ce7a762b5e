#include "MotionDetectorTest.h"

#include "MotionScenes.h"

#include "motion/MotionDetector.h"
#include "motion/MotionWatch.h"
#include "video/TestPatternDevice.h"

#include <QTest>

#include <functional>

namespace {

using scenes::frameMs;

MotionDetector detectorAt(int sensitivity, const MotionMask &mask = {})
{
    MotionSettings settings;
    settings.sensitivity = sensitivity;
    return MotionDetector(MotionWatch::tuningFor(settings), mask);
}

// Light over the whole picture at a moment: the gain and the lift towards white.
struct Light
{
    double gain = 1;
    double lift = 0;
};

// From `from` to `to` between startMs and startMs + rampMs, straight.
double ramp(qint64 ms, qint64 startMs, qint64 rampMs, double from, double to)
{
    if (ms <= startMs)
        return from;
    if (ms >= startMs + rampMs)
        return to;
    return from + (to - from) * double(ms - startMs) / double(rampMs);
}

} // namespace

void MotionDetectorTest::lightAndNoiseNeverTrigger_data()
{
    QTest::addColumn<int>("sensitivity");
    QTest::addColumn<double>("gain"); // reached after the ramp
    QTest::addColumn<double>("lift");
    QTest::addColumn<qint64>("rampMs");
    QTest::addColumn<bool>("andBack"); // the light returns with a second ramp

    for (int sensitivity : {60, 100}) {
        const auto row = [sensitivity](const char *name) -> QTestData & {
            return QTest::addRow("%s, sensitivity %d", name, sensitivity) << sensitivity;
        };
        row("noise alone") << 1.0 << 0.0 << qint64(1000) << false;
        row("40% brighter in 1 s") << 1.4 << 0.0 << qint64(1000) << false;
        row("40% darker in 1 s") << 0.6 << 0.0 << qint64(1000) << false;
        row("40% towards white in 1 s, and back") << 1.0 << 0.4 << qint64(1000) << true;
        row("40% brighter at once, and back") << 1.4 << 0.0 << qint64(1) << true;
    }
}

void MotionDetectorTest::lightAndNoiseNeverTrigger()
{
    QFETCH(int, sensitivity);
    QFETCH(double, gain);
    QFETCH(double, lift);
    QFETCH(qint64, rampMs);
    QFETCH(bool, andBack);

    MotionDetector detector = detectorAt(sensitivity);
    scenes::Camera camera;
    const QImage scene = scenes::backdrop();
    double highest = 0;
    for (qint64 ms = 0; ms < 6000; ms += frameMs) {
        Light light{ramp(ms, 1000, rampMs, 1, gain), ramp(ms, 1000, rampMs, 0, lift)};
        if (andBack && ms > 3000) {
            light.gain = ramp(ms, 3000, rampMs, gain, 1);
            light.lift = ramp(ms, 3000, rampMs, lift, 0);
        }
        const MotionDetector::Reading reading
            = detector.feed(camera.shoot(scene, light.gain, light.lift), ms);
        highest = std::max(highest, reading.activity);
        QVERIFY2(!reading.moving, qPrintable(QString("moving at %1 ms").arg(ms)));
    }
    // Far from the threshold, not just under it.
    QVERIFY2(highest < detector.tuning().thresholdShare / 2, qPrintable(QString::number(highest)));
}

void MotionDetectorTest::movingObjectTriggersWithinThreeFrames_data()
{
    QTest::addColumn<double>("share");
    QTest::addColumn<QColor>("colour");
    QTest::addColumn<int>("speed"); // pixels per frame
    QTest::addColumn<double>("gain"); // reached while the object crosses, over 1 s

    QTest::newRow("2%, light") << 0.02 << QColor(235, 235, 235) << 2 << 1.0;
    QTest::newRow("2%, dark") << 0.02 << QColor(10, 10, 10) << 2 << 1.0;
    QTest::newRow("2%, fast") << 0.02 << QColor(235, 235, 235) << 8 << 1.0;
    QTest::newRow("2%, while it grows 40% brighter") << 0.02 << QColor(10, 10, 10) << 2 << 1.4;
    QTest::newRow("5%, grey, slow") << 0.05 << QColor(128, 128, 128) << 1 << 1.0;
    QTest::newRow("20%, dark") << 0.20 << QColor(20, 20, 20) << 3 << 1.0;
}

// The object steps into the picture whole at a known frame; the detector must say so by
// the third frame that shows it, and not a frame before it is there.
void MotionDetectorTest::movingObjectTriggersWithinThreeFrames()
{
    QFETCH(double, share);
    QFETCH(QColor, colour);
    QFETCH(int, speed);
    QFETCH(double, gain);

    MotionDetector detector = detectorAt(MotionSettings().sensitivity);
    scenes::Camera camera;
    const QImage scene = scenes::backdrop();
    const int appears = 60; // frame number: two seconds of the still scene first
    for (int frame = 0; frame < appears + 3; ++frame) {
        const qint64 ms = frame * frameMs;
        QImage picture = scene;
        if (frame >= appears)
            picture = scenes::withObject(
                scene, scenes::square(share, 20 + (frame - appears) * speed), colour);
        const MotionDetector::Reading reading
            = detector.feed(camera.shoot(picture, ramp(ms, appears * frameMs, 1000, 1, gain)), ms);
        QCOMPARE(reading.moving, frame == appears + 2);
        QCOMPARE(reading.started, frame == appears + 2);
        if (frame >= appears)
            QVERIFY2(reading.activity >= share / 2, qPrintable(QString::number(reading.activity)));
    }
}

void MotionDetectorTest::thresholdIsReached_data()
{
    QTest::addColumn<int>("thresholdCells");
    QTest::addColumn<int>("changedCells");
    for (int threshold : {12, 48}) {
        for (int changed : {threshold - 1, threshold, threshold + 1})
            QTest::addRow("threshold %d cells, %d changed", threshold, changed)
                << threshold << changed;
    }
}

// The threshold is the share of the picture that must change: a change of exactly that share
// is movement, one cell less is not. A still grid without noise, then a few cells much
// brighter, so that exactly those cells change.
void MotionDetectorTest::thresholdIsReached()
{
    QFETCH(int, thresholdCells);
    QFETCH(int, changedCells);
    MotionDetector::Tuning tuning;
    tuning.thresholdShare = double(thresholdCells) / GreyGrid::cellCount;
    MotionDetector detector(tuning, MotionMask());
    GreyGrid still;
    for (int i = 0; i < GreyGrid::cellCount; ++i)
        still.cells.push_back(float(60 + (i * 37) % 120));
    GreyGrid changed = still;
    for (int i = 0; i < changedCells; ++i)
        changed.cells[size_t(i)] += 60;
    qint64 ms = 0;
    for (; ms < 1000; ms += frameMs)
        QVERIFY(!detector.feed(still, ms).above);
    const bool reached = changedCells >= thresholdCells;
    MotionDetector::Reading reading;
    for (int frame = 0; frame < tuning.framesRequired; ++frame, ms += frameMs) {
        reading = detector.feed(changed, ms);
        QCOMPARE(reading.activity, double(changedCells) / GreyGrid::cellCount);
        QCOMPARE(reading.above, reached);
    }
    QCOMPARE(reading.moving, reached);
}

// A thing swaying in the left half, masked: never motion. The same thing unmasked is.
void MotionDetectorTest::maskedRegionNeverTriggers()
{
    MotionMask leftHalf;
    for (int row = 0; row < GreyGrid::rows; ++row) {
        for (int column = 0; column < GreyGrid::columns / 2; ++column)
            leftHalf.set(column, row, true);
    }
    const QImage scene = scenes::backdrop();
    const auto swaying = [&](qint64 ms) {
        const int x = 10 + int(std::lround(20 * std::sin(double(ms) / 300)));
        return scenes::withObject(scene, scenes::square(0.10, x), QColor(30, 90, 20));
    };
    for (const bool masked : {true, false}) {
        MotionDetector detector = detectorAt(100, masked ? leftHalf : MotionMask());
        scenes::Camera camera;
        bool everMoving = false;
        for (qint64 ms = 0; ms < 8000; ms += frameMs)
            everMoving = detector.feed(camera.shoot(swaying(ms)), ms).moving || everMoving;
        QCOMPARE(everMoving, !masked);
    }
}

void MotionDetectorTest::motionEndsAfterQuietFrames()
{
    MotionDetector detector = detectorAt(MotionSettings().sensitivity);
    scenes::Camera camera;
    const QImage scene = scenes::backdrop();
    const int enters = 60;
    const int leaves = 90;
    std::vector<bool> moving;
    for (int frame = 0; frame < 150; ++frame) {
        QImage picture = scene;
        if (frame >= enters && frame < leaves)
            picture = scenes::withObject(
                scene, scenes::square(0.05, (frame - enters) * 4), QColor(240, 240, 240));
        moving.push_back(detector.feed(camera.shoot(picture), frame * frameMs).moving);
    }
    QVERIFY(moving[leaves - 1]);
    QVERIFY(moving[leaves + 1]); // still moving until enough frames were quiet
    for (int frame = leaves + 2; frame < 150; ++frame)
        QVERIFY2(!moving[size_t(frame)], qPrintable(QString::number(frame)));
}

// An object that keeps moving for 25 s under a 10 s gap: a capture at once, then one every
// 10 s, never two closer together.
void MotionDetectorTest::minimumGapHolds()
{
    MotionSettings settings;
    settings.minimumGapSeconds = 10;
    MotionWatch watch(settings);
    scenes::Camera camera;
    const QImage scene = scenes::backdrop();
    QList<qint64> captures;
    for (qint64 ms = 0; ms < 29000; ms += frameMs) {
        QImage picture = scene;
        if (ms >= 2000 && ms < 27000) {
            const int x = 50 + int(std::lround(40 * std::sin(double(ms) / 500)));
            picture = scenes::withObject(scene, scenes::square(0.05, x), Qt::white);
        }
        if (watch.frame(camera.shoot(picture), ms).captureDue)
            captures << ms;
    }
    QCOMPARE(captures.size(), 3);
    QVERIFY2(captures[0] >= 2000 && captures[0] <= 2000 + 3 * frameMs,
        qPrintable(QString::number(captures[0])));
    QVERIFY(captures[1] - captures[0] >= 10000 && captures[1] - captures[0] < 10000 + 2 * frameMs);
    QVERIFY(captures[2] - captures[1] >= 10000 && captures[2] - captures[1] < 10000 + 2 * frameMs);
}

// The camera switched to a larger size showing more of the scene: a new scene, not motion.
void MotionDetectorTest::newFrameSizeIsNoMotion()
{
    MotionWatch watch{MotionSettings()};
    scenes::Camera camera;
    const QImage scene = scenes::backdrop();
    const QImage wider = scene.scaled(scenes::size * 2).copy(40, 30, 320, 240);
    bool moving = false;
    for (qint64 ms = 0; ms < 4000; ms += frameMs) {
        const QImage frame = ms < 2000 ? camera.shoot(scene) : wider;
        moving = watch.frame(frame, ms).reading.moving || moving;
    }
    QVERIFY(!moving);
}

void MotionDetectorTest::testPatternScenes_data()
{
    QTest::addColumn<QString>("options");
    QTest::addColumn<qint64>("earliestMs"); // of a motion start; -1: none at all
    QTest::addColumn<qint64>("latestMs");

    QTest::newRow("light, then an object")
        << "still,light=1-4,object=6-8" << qint64(6000) << qint64(6300);
    QTest::newRow("light alone") << "still,light=1-4" << qint64(-1) << qint64(-1);
    QTest::newRow("a short flash of light") << "still,light=1-1.5" << qint64(-1) << qint64(-1);
    QTest::newRow("still alone") << "still" << qint64(-1) << qint64(-1);
}

// The scenes the test-pattern device offers, at 30 frames per second by its own clock:
// every motion start and every capture falls where the object crosses the picture.
void MotionDetectorTest::testPatternScenes()
{
    QFETCH(QString, options);
    QFETCH(qint64, earliestMs);
    QFETCH(qint64, latestMs);

    const QDateTime epoch(QDate(2026, 12, 16), QTime(10, 0));
    qint64 ms = 0;
    TestPatternDevice device(options, [&] { return epoch.addMSecs(ms); });
    QVERIFY(device.open());
    QVERIFY(device.setFrameSize(QSize(160, 120)));
    QVERIFY(device.startStreaming());
    MotionWatch watch{MotionSettings()};
    QList<qint64> starts;
    QList<qint64> captures;
    QList<qint64> calms;
    for (; ms < 10000; ms += frameMs) {
        const MotionWatch::Step step = watch.frame(device.newestFrame().image, ms);
        if (step.reading.started)
            starts << ms;
        if (step.captureDue)
            captures << ms;
        if (step.calmed)
            calms << ms;
    }
    if (earliestMs < 0) {
        QCOMPARE(starts, QList<qint64>());
        QCOMPARE(captures, QList<qint64>());
        QCOMPARE(calms, QList<qint64>());
        return;
    }
    // Every movement calms down once, after it began and once the object has gone.
    QCOMPARE(calms.size(), starts.size());
    for (qsizetype i = 0; i < starts.size(); ++i)
        QVERIFY(calms[i] > starts[i] && (i + 1 == starts.size() || calms[i] < starts[i + 1]));
    QVERIFY2(calms.last() >= 8000, qPrintable(QString::number(calms.last())));
    QCOMPARE(captures.size(), 1); // the object takes less than the 10 s gap
    QVERIFY2(!starts.isEmpty() && starts.first() >= earliestMs && starts.first() <= latestMs,
        qPrintable(QString::number(starts.value(0))));
    for (qint64 start : starts)
        QVERIFY2(start < 8100, qPrintable(QString::number(start)));
    QCOMPARE(captures.first(), starts.first());
}
