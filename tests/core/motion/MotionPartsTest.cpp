/*
 * Checks the parts around motion detection one by one, without running a detector: a picture
 * averaged into grid cells, a mask turned into text and back, the pause between captures, and the
 * stored settings. Expected values come from outside the tested classes: a slow reference mean,
 * written-out lists of times, or a plain QSettings object on the same stored settings. The
 * settings test clears what is stored before it begins, so earlier runs do not matter.
 */
#include "MotionPartsTest.h"

#include "motion/GreyGrid.h"
#include "motion/MotionMask.h"
#include "motion/MotionSettings.h"
#include "motion/MotionTrigger.h"
#include "settings/SettingsReader.h"
#include "settings/SettingsStore.h"

#include <QRandomGenerator>
#include <QSettings>
#include <QTest>

namespace {

// The mean of (r + g + b) / 3 over the pixels of one cell, the slow way.
float referenceCell(const QImage &picture, int column, int row)
{
    // Cell i ends where cell i + 1 begins, so widths differ when the length does not divide
    // evenly: at 250 pixels for 80 columns, cell 0 covers 0 to 2 and cell 7 covers 21 to 24. With
    // fewer pixels than cells the range would be empty; the max keeps one pixel, so the division
    // below never meets a zero.
    const auto span = [](int i, int count, int length) {
        const int begin = i * length / count;
        return std::pair{begin, std::max(begin + 1, (i + 1) * length / count)};
    };
    const auto [x0, x1] = span(column, GreyGrid::columns, picture.width());
    const auto [y0, y1] = span(row, GreyGrid::rows, picture.height());
    double sum = 0;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            const QColor c = picture.pixelColor(x, y);
            sum += (c.red() + c.green() + c.blue()) / 3.0;
        }
    }
    return float(sum / ((x1 - x0) * (y1 - y0)));
}

} // namespace

void MotionPartsTest::gridIsTheAreaMean_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QImage::Format>("format");

    QTest::newRow("camera RGB 640x480") << QSize(640, 480) << QImage::Format_RGB888;
    QTest::newRow("RGB32 1280x720") << QSize(1280, 720) << QImage::Format_RGB32;
    QTest::newRow("grey 160x120") << QSize(160, 120) << QImage::Format_Grayscale8;
    QTest::newRow("BGR 250x170, uneven cells") << QSize(250, 170) << QImage::Format_BGR888;
    QTest::newRow("RGB16 converted") << QSize(320, 240) << QImage::Format_RGB16;
    QTest::newRow("smaller than the grid") << QSize(32, 24) << QImage::Format_RGB888;
}

void MotionPartsTest::gridIsTheAreaMean()
{
    QFETCH(QSize, size);
    QFETCH(QImage::Format, format);

    QImage picture(size, QImage::Format_RGB32);
    // The fixed seed gives the same pixels on each run, so a failing cell can be reproduced.
    QRandomGenerator random(3);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x)
            picture.setPixel(x, y, random.generate() | 0xff000000u);
    }
    // Converted before either side reads it: what RGB16 or grey loses is lost for the grid and the
    // reference alike, and the small tolerance still holds.
    picture = picture.convertToFormat(format);
    const GreyGrid grid = GreyGrid::fromImage(picture);
    QCOMPARE(int(grid.cells.size()), GreyGrid::cellCount);
    for (int row = 0; row < GreyGrid::rows; row += 7) {
        for (int column = 0; column < GreyGrid::columns; column += 3) {
            const float expected = referenceCell(picture, column, row);
            QVERIFY2(std::abs(grid.at(column, row) - expected) < 0.01f,
                qPrintable(QString("cell %1,%2: %3 instead of %4")
                               .arg(column)
                               .arg(row)
                               .arg(grid.at(column, row))
                               .arg(expected)));
        }
    }
    QVERIFY(GreyGrid::fromImage(QImage()).isEmpty());
}

void MotionPartsTest::maskSurvivesItsText()
{
    MotionMask mask;
    QCOMPARE(mask.toText(), QString()); // nothing masked: nothing stored
    mask.set(0, 0, true);
    mask.set(79, 59, true);
    mask.set(13, 42, true);
    mask.set(80, 0, true); // outside: ignored
    QCOMPARE(mask.maskedCount(), 3);
    const QString text = mask.toText();
    // One character holds four cells, so 80 x 60 cells take 1200 characters, however few are
    // masked.
    QCOMPARE(text.size(), GreyGrid::cellCount / 4);
    const MotionMask back = MotionMask::fromText(text);
    QVERIFY(back == mask);
    // The swapped pair lies inside the grid too, so a mix-up of column and row would show here.
    QVERIFY(back.isMasked(13, 42) && !back.isMasked(42, 13));

    // Too short, a character that is no hex digit, and far too short: a damaged text gives an
    // empty mask as a whole, not the part that could still be read.
    for (const QString &damaged : {text.left(100), QString(text).replace(0, 1, "g"), QString("x")})
        QCOMPARE(MotionMask::fromText(damaged).maskedCount(), 0);
}

void MotionPartsTest::triggerKeepsTheGap_data()
{
    QTest::addColumn<QList<qint64>>("movingAt"); // ms of frames that show motion; others none
    QTest::addColumn<QList<qint64>>("captures");

    QTest::newRow("once at the start") << QList<qint64>{1000, 1033, 1066} << QList<qint64>{1000};
    // The gap counts from the last capture and its end is included: 9999 is too early after 0,
    // 10000 is due, 15000 is too early again, and 20001 is past 20000.
    QTest::newRow("again after the gap while it lasts")
        << QList<qint64>{0, 5000, 9999, 10000, 15000, 20001} << QList<qint64>{0, 10000, 20001};
    QTest::newRow("a second movement within the gap waits")
        << QList<qint64>{0, 100, 3000, 3100, 10500} << QList<qint64>{0, 10500};
    QTest::newRow("a second movement after the gap at once")
        << QList<qint64>{0, 12000} << QList<qint64>{0, 12000};
}

void MotionPartsTest::triggerKeepsTheGap()
{
    QFETCH(QList<qint64>, movingAt);
    QFETCH(QList<qint64>, captures);
    MotionTrigger trigger(10000);
    QList<qint64> taken;
    // Asks at each millisecond, still ones included, so a capture without motion would show up in
    // the list as well. The time is an argument, so nothing has to wait.
    for (qint64 ms = 0; ms <= 25000; ms += 1) {
        if (trigger.due(movingAt.contains(ms), ms))
            taken << ms;
    }
    QCOMPARE(taken, captures);
}

void MotionPartsTest::settingsRoundTripAndRefuseNonsense()
{
    QSettings file(QSettings::IniFormat, QSettings::UserScope, "Vuestrel-Divo", "Vuestrel-Divo");
    file.clear();
    file.setValue("Settings/Title", "kept");
    file.sync();
    QVERIFY(MotionSettings::read(SettingsReader()) == MotionSettings()); // nothing stored

    MotionSettings chosen;
    chosen.enabled = true;
    chosen.sensitivity = 85;
    chosen.minimumGapSeconds = 45;
    chosen.mask.set(5, 6, true);
    {
        SettingsStore store(SettingsStore::Access::Write);
        chosen.write(store);
        QVERIFY(store.sync());
    }
    QVERIFY(MotionSettings::read(SettingsReader()) == chosen);
    // QSettings keeps values in memory; sync() fetches what the store has written meanwhile.
    file.sync();
    QCOMPARE(file.value("Motion/Sensitivity").toString(), QString("85"));
    QCOMPARE(file.value("Settings/Title").toString(), QString("kept")); // the window's stays

    // Each value that makes no sense falls back to its default alone.
    file.setValue("Motion/Sensitivity", "500");
    file.setValue("Motion/MinimumGap", "0");
    // QVariant's own conversion would take "yes" for true; the reader must not.
    file.setValue("Motion/Enabled", "yes");
    file.setValue("Motion/Mask", "ff");
    file.sync();
    const MotionSettings read = MotionSettings::read(SettingsReader());
    QCOMPARE(read.sensitivity, MotionSettings().sensitivity);
    QCOMPARE(read.minimumGapSeconds, MotionSettings().minimumGapSeconds);
    QCOMPARE(read.enabled, false);
    QCOMPARE(read.mask.maskedCount(), 0);

    // Sensitivity moves the threshold the way its name says.
    MotionSettings low;
    low.sensitivity = 1;
    MotionSettings high;
    high.sensitivity = 100;
    QVERIFY(low.thresholdShare() > MotionSettings().thresholdShare());
    QVERIFY(MotionSettings().thresholdShare() > high.thresholdShare());
    QVERIFY(low.noiseFactor() > high.noiseFactor());
}
