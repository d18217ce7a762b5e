/*
 * Checks where bands, frame and text lines go on a 160 x 120 canvas. The line height and the text
 * widths are handed in as numbers instead of being measured from a font, so the results are exact.
 * The tests pass options to CaptionLayout::compute and compare the rectangles, points and draw
 * flags it returns. The expected heights follow one rule: a band is 16 pixels per line plus 4 plus
 * the frame width, and the text starts 2 pixels inside the frame.
 */
#include "CaptionLayoutTest.h"

#include "CaptureFixtures.h"
#include "capture/CaptionLayout.h"

#include <QTest>

using fixture::options;

namespace {
constexpr QSize canvas(160, 120);
constexpr int h = 16;
// Widths of the upper and the lower line. The third one, for the second title line, is given only
// in secondLine().
constexpr CaptionLayout::TextWidths widths{110, 75}; // x 25 and 42 when centred
} // namespace

void CaptionLayoutTest::layout_data()
{
    QTest::addColumn<CaptionOptions>("opts");
    QTest::addColumn<QList<QRect>>("bands");
    QTest::addColumn<int>("frame");
    QTest::addColumn<QPoint>("top"); // (-1, -1): not drawn
    QTest::addColumn<QPoint>("bottom");
    const QPoint none(-1, -1);

    // One line in a 2-pixel frame needs 16 + 4 + 2 = 22 pixels. The lower band starts at 120 - 22
    // = 98 and its text at 120 - 2 - 2 - 16 = 100.
    QTest::newRow("split, 2-pixel frame")
        << options(true, true, true, 2) << QList{QRect(0, 0, 160, 22), QRect(0, 98, 160, 22)} << 2
        << QPoint(25, 4) << QPoint(42, 100);
    // Both lines share 2 * 16 + 4 + 2 = 38 pixels, and the lower text starts one line height below
    // the upper one, at 4 + 16 = 20.
    QTest::newRow("not split, 2-pixel frame")
        << options(false, true, true, 2) << QList{QRect(0, 0, 160, 38)} << 2 << QPoint(25, 4)
        << QPoint(42, 20);
    QTest::newRow("split, no frame")
        << options(true, true, true, 0) << QList{QRect(0, 0, 160, 20), QRect(0, 100, 160, 20)} << 0
        << QPoint(25, 2) << QPoint(42, 102);
    QTest::newRow("both lines off: frame only")
        << options(false, false, false, 2) << QList<QRect>{} << 2 << none << none;
    QTest::newRow("both lines off, split: frame only")
        << options(true, false, false, 2) << QList<QRect>{} << 2 << none << none;
    QTest::newRow("split, bottom line only")
        << options(true, false, true, 2) << QList{QRect(0, 98, 160, 22)} << 2 << none
        << QPoint(42, 100);
    // The lower line takes the free upper row, y 4, but is still reported as the bottom text with
    // its own x of 42.
    QTest::newRow("not split, bottom line only: one-line band, text moves up") << options(
        false, false, true, 2) << QList{QRect(0, 0, 160, 22)} << 2 << none << QPoint(42, 4);
    QTest::newRow("not split, top line only")
        << options(false, true, false, 0) << QList{QRect(0, 0, 160, 20)} << 0 << QPoint(25, 2)
        << none;

    CaptionOptions clear = options(true, true, true, 4);
    clear.transparent = true;
    // The texts keep the places they would have with bands: 4 + 2 = 6 at the top and 120 - 4 - 2 -
    // 16 = 98 at the bottom.
    QTest::newRow("transparent: no band, frame and texts stay")
        << clear << QList<QRect>{} << 4 << QPoint(25, 6) << QPoint(42, 98);

    CaptionOptions left = options(false, true, true, 10);
    left.centered = false;
    // The frame pushes the text down, to 10 + 2 = 12, but not sideways, so text that is not
    // centred starts on top of the 10-pixel frame.
    QTest::newRow("not centred, wide frame: margin stays 2")
        << left << QList{QRect(0, 0, 160, 46)} << 10 << QPoint(2, 12) << QPoint(2, 28);

    CaptionOptions frameOff = options(false, true, true, 8);
    frameOff.frameOn = false;
    // The size of 8 must not reach the band either: 2 * 16 + 4 = 36, with the text at y 2.
    QTest::newRow("frame size ignored while the frame is off")
        << frameOff << QList{QRect(0, 0, 160, 36)} << 0 << QPoint(25, 2) << QPoint(42, 18);
}

void CaptionLayoutTest::layout()
{
    QFETCH(CaptionOptions, opts);
    QFETCH(QList<QRect>, bands);
    QFETCH(int, frame);
    QFETCH(QPoint, top);
    QFETCH(QPoint, bottom);

    const CaptionLayout layout = CaptionLayout::compute(canvas, opts, h, widths);
    QCOMPARE(layout.bands, bands);
    QCOMPARE(layout.frameWidth, frame);
    QCOMPARE(layout.frame, frame ? QRect(QPoint(0, 0), canvas) : QRect());
    QCOMPARE(layout.drawTop, top != QPoint(-1, -1));
    // Nothing is asked of the position of a line that is off; only its flag counts.
    if (layout.drawTop)
        QCOMPARE(layout.topText, top);
    QCOMPARE(layout.drawBottom, bottom != QPoint(-1, -1));
    if (layout.drawBottom)
        QCOMPARE(layout.bottomText, bottom);
}

void CaptionLayoutTest::centring_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("x");
    QTest::newRow("exact") << 110 << 25;
    // x is half of 160 minus the width, and a half goes to the even neighbour: 42.5 and 41.5 both
    // give 42. Rounding halves up would fail this row, and rounding them down the next one.
    QTest::newRow("42.5 to even") << 75 << 42;
    QTest::newRow("41.5 to even") << 77 << 42;
    QTest::newRow("43.5 to even") << 73 << 44;
    QTest::newRow("empty text") << 0 << 80;
    QTest::newRow("as wide as the canvas") << 160 << 0;
    QTest::newRow("wider: negative") << 200 << -20;
    // The same rule holds for negative positions: (160 - 201) / 2 = -20.5 gives -20, while -21.5
    // in the next row gives -22.
    QTest::newRow("-20.5 to even") << 201 << -20;
    QTest::newRow("-21.5 to even") << 203 << -22;
}

void CaptionLayoutTest::centring()
{
    QFETCH(int, width);
    QFETCH(int, x);
    // Both lines get the same width, so one expected x serves for the two of them.
    const CaptionLayout layout
        = CaptionLayout::compute(canvas, options(true, true, true, 2), h, {width, width});
    QCOMPARE(layout.topText.x(), x);
    QCOMPARE(layout.bottomText.x(), x);
}

void CaptionLayoutTest::bandHeights()
{
    // b counts the lines that are on; c is always one line.
    struct Case
    {
        bool top, bottom;
        int frame, b, c;
    };
    for (const Case &k : {Case{true, true, 2, 38, 22}, Case{true, false, 2, 22, 22},
             Case{false, false, 2, 6, 22}, Case{true, true, 20, 56, 40}}) {
        const CaptionLayout layout
            = CaptionLayout::compute(canvas, options(true, k.top, k.bottom, k.frame), h, widths);
        QCOMPARE(layout.allLinesBand, k.b);
        QCOMPARE(layout.oneLineBand, k.c);
    }
}

void CaptionLayoutTest::secondLine_data()
{
    QTest::addColumn<CaptionOptions>("opts");
    QTest::addColumn<QList<QRect>>("bands");
    QTest::addColumn<QPoint>("date"); // (-1, -1): not drawn
    QTest::addColumn<QPoint>("title");
    QTest::addColumn<QPoint>("second");
    const QPoint none(-1, -1);
    // Centred: the date is 110 wide (x 25), the title 75 (x 42), the second line 60 (x 50).
    auto with = [](CaptionOptions o, bool reverse) {
        // With reverse set the title is the upper text and the date the lower one. The second line
        // goes directly under the title in either place.
        o.reverse = reverse;
        o.extras.secondLine = QStringLiteral("Harbour, 12 °C");
        return o;
    };

    // Three rows make 3 * 16 + 4 + 2 = 54 pixels, with the texts at 4, 20 and 36.
    QTest::newRow("shared band, title below: a third row")
        << with(options(false, true, true, 2), false) << QList{QRect(0, 0, 160, 54)}
        << QPoint(25, 4) << QPoint(42, 20) << QPoint(50, 36);
    QTest::newRow("shared band, title on top: the date moves down")
        << with(options(false, true, true, 2), true) << QList{QRect(0, 0, 160, 54)}
        << QPoint(25, 36) << QPoint(42, 4) << QPoint(50, 20);
    // The title's band now holds two rows, 38 pixels, and has to end at the canvas edge, so it
    // starts at 120 - 38 = 82. The title moves up from 100 to 84, and the second line takes its
    // old row.
    QTest::newRow("split, title at the bottom: its band grows upwards")
        << with(options(true, true, true, 2), false)
        << QList{QRect(0, 0, 160, 22), QRect(0, 82, 160, 38)} << QPoint(25, 4) << QPoint(42, 84)
        << QPoint(50, 100);
    QTest::newRow("split, title on top: its band grows downwards")
        << with(options(true, true, true, 2), true)
        << QList{QRect(0, 0, 160, 38), QRect(0, 98, 160, 22)} << QPoint(25, 100) << QPoint(42, 4)
        << QPoint(50, 20);
    // The second line is set in the options here but hangs on the title: it is neither drawn nor
    // counted, and the band stays at 22.
    QTest::newRow("title line off: no second line either")
        << with(options(true, true, false, 2), false) << QList{QRect(0, 0, 160, 22)}
        << QPoint(25, 4) << none << none;
    QTest::newRow("title only, shared band")
        << with(options(false, false, true, 0), false) << QList{QRect(0, 0, 160, 36)} << none
        << QPoint(42, 2) << QPoint(50, 18);
    CaptionOptions clear = with(options(true, true, true, 0), false);
    clear.transparent = true;
    QTest::newRow("transparent: the rows, no band")
        << clear << QList<QRect>{} << QPoint(25, 2) << QPoint(42, 86) << QPoint(50, 102);
    CaptionOptions empty = options(false, true, true, 2);
    QTest::newRow("empty second line: as without one")
        << empty << QList{QRect(0, 0, 160, 38)} << QPoint(25, 4) << QPoint(42, 20) << none;
}

void CaptionLayoutTest::secondLine()
{
    QFETCH(CaptionOptions, opts);
    QFETCH(QList<QRect>, bands);
    QFETCH(QPoint, date);
    QFETCH(QPoint, title);
    QFETCH(QPoint, second);
    // The texts of the upper and lower lines are measured as they stand; the widths follow.
    const CaptionLayout::TextWidths measured{opts.reverse ? 75 : 110, opts.reverse ? 110 : 75, 60};
    const CaptionLayout layout = CaptionLayout::compute(canvas, opts, h, measured);
    QCOMPARE(layout.bands, bands);
    const QPoint none(-1, -1);
    // The table names its points by content, the layout by position. The next lines turn one into
    // the other, so the rows can be read without thinking of reverse.
    const bool topIsDate = !opts.reverse;
    const QPoint upper = topIsDate ? date : title;
    const QPoint lower = topIsDate ? title : date;
    QCOMPARE(layout.drawTop, upper != none);
    if (layout.drawTop)
        QCOMPARE(layout.topText, upper);
    QCOMPARE(layout.drawBottom, lower != none);
    if (layout.drawBottom)
        QCOMPARE(layout.bottomText, lower);
    QCOMPARE(layout.drawSecond, second != none);
    if (layout.drawSecond)
        QCOMPARE(layout.secondText, second);
}
