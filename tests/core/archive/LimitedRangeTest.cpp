/*
 * Checks the in-place conversion of full-range samples, 0 to 255, to video levels: 16 to 235 for
 * luma, 16 to 240 for chroma. Each row of the table fills a small plane with one level, converts
 * it and compares the whole buffer with one built by hand.
 */
#include "LimitedRangeTest.h"

#include "archive/LimitedRange.h"

#include <QByteArray>
#include <QTest>

void LimitedRangeTest::nearestVideoLevel_data()
{
    QTest::addColumn<bool>("luma"); // else colour
    QTest::addColumn<int>("level");
    QTest::addColumn<int>("expected"); // 16 + 219 Y / 255, or 128 + 224 (C - 128) / 255, rounded
    QTest::newRow("black") << true << 0 << 16;
    QTest::newRow("Y 1: 16.86") << true << 1 << 17;
    QTest::newRow("Y 32: 43.48") << true << 32 << 43;
    QTest::newRow("Y 64: 70.96") << true << 64 << 71;
    QTest::newRow("Y 128: 125.93") << true << 128 << 126;
    QTest::newRow("Y 192: 180.89") << true << 192 << 181;
    QTest::newRow("white") << true << 255 << 235;
    QTest::newRow("C 0: 15.56") << false << 0 << 16;
    // Below 128 the colour offset is negative: 224 * -127 / 255 is -111.56, which must round to
    // -112 and give 16; cutting it to -111 would give 17.
    QTest::newRow("C 1: 16.44") << false << 1 << 16;
    QTest::newRow("C 64: 71.78") << false << 64 << 72;
    QTest::newRow("no colour") << false << 128 << 128;
    QTest::newRow("C 192: 184.22") << false << 192 << 184;
    QTest::newRow("C 255: 239.56") << false << 255 << 240;
}

// A plane of 3 x 2 samples in rows of 5 bytes: the samples get the nearest video level, the
// bytes past each row's width are left alone.
void LimitedRangeTest::nearestVideoLevel()
{
    QFETCH(bool, luma);
    QFETCH(int, level);
    QFETCH(int, expected);
    const int stride = 5, width = 3, height = 2;
    QByteArray plane(stride * height, char(0xab));
    for (int y = 0; y < height; ++y)
        plane.replace(y * stride, width, QByteArray(width, char(level)));
    auto *samples = reinterpret_cast<unsigned char *>(plane.data());
    if (luma)
        LimitedRange::luma(samples, stride, width, height);
    else
        LimitedRange::chroma(samples, stride, width, height);
    // For luma 64 both rows must read 47 47 47 ab ab, 0x47 being 71.
    QByteArray want(stride * height, char(0xab));
    for (int y = 0; y < height; ++y)
        want.replace(y * stride, width, QByteArray(width, char(expected)));
    QCOMPARE(plane.toHex(' '), want.toHex(' '));
}
