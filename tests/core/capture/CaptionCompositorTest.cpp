/*
 * Checks drawn captions by reading pixels back from finished pictures: where canvas, bands, frame,
 * texts, text edges and the second line begin and end. The helpers give these parts colours that
 * can be told apart, so the colour at a point names the part drawn there. Options pass through
 * coloured() and are adjusted after it, then the picture is composed, and lineHeight() supplies
 * the unit from which the expected rows are worked out. The last test goes through
 * CaptureCycle::compose instead and compares whole pictures with golden ones.
 */
#include "CaptionCompositorTest.h"

#include "CaptureFixtures.h"
#include "GoldenPicture.h"
#include "capture/CaptionCompositor.h"
#include "capture/CaptureCycle.h"

#include <QFontMetrics>
#include <QTest>

namespace {

constexpr QSize canvasSize(160, 120);
const QColor pictureColor(0, 160, 0);
const QColor bandColor(0, 0, 255);
const QColor frameColor(255, 0, 0);
const QColor textColor(255, 255, 0); // the only colour with much red beside the frame
const QColor background(128, 128, 128);

QImage solid(QSize size, const QColor &color, QImage::Format format = QImage::Format_RGB32)
{
    QImage image(size, format);
    image.fill(color);
    return image;
}

// Colour everywhere and no two neighbours alike, so a band, glyph or frame edge that moves
// by one pixel changes the picture.
QImage busyPicture(QSize size, QImage::Format format)
{
    // Drawn in RGB32 and converted at the end, so a given size has the same colours in RGB888 too.
    // One step to the right adds 7 to red and 5 to blue, one step down 11 to green and 5 to blue,
    // each wrapping at 256.
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, qRgb((x * 7) % 256, (y * 11) % 256, ((x + y) * 5) % 256));
    }
    return image.convertToFormat(format);
}

// Overwrites alignment, font, colours and title in its own copy of the options. A test therefore
// sets its own title, size or centring on the result; set before the call, they would be lost.
CaptionOptions coloured(CaptionOptions o)
{
    o.centered = false;
    o.fontName = QStringLiteral("DejaVu Sans");
    o.fontSize = 10;
    o.textColor = textColor;
    o.bandColor = bandColor;
    o.frameColor = frameColor;
    o.background = background;
    o.title = QStringLiteral("T");
    return o;
}

QImage compose(const CaptionOptions &o, const QString &dateTime = QStringLiteral("1"))
{
    // The picture fills the canvas exactly, so no background shows, and whatever is not band,
    // frame or text must have the picture's colour.
    return CaptionCompositor::compose(solid(canvasSize, pictureColor), canvasSize, o, dateTime);
}

int lineHeight(const CaptionOptions &o)
{
    // Measured against an image, because the pixel height of a font sized in points depends on the
    // resolution of the device it is drawn on.
    const QImage device(1, 1, QImage::Format_RGB32);
    return QFontMetrics(CaptionCompositor::captionFont(o), &device).height();
}

// Needs red and green together: the frame has red without green, the picture green without red,
// the band neither, and the grey background's red of 128 just misses the strict limit. A yellow
// pixel covering a little over half of the blue band, about (130, 130, 125), already counts. On a
// white picture everything would count.
bool isText(QRgb pixel)
{
    return qRed(pixel) > 128 && qGreen(pixel) > 64; // yellow glyphs, antialiased
}

// The bounding box of the text pixels in the given rows, or an empty rect.
QRect textBox(const QImage &image, int fromRow = 0, int toRow = -1)
{
    // A default QRect is null, and uniting it with a one-pixel rect gives that rect, so the first
    // hit starts the box. Without a hit it stays null, which the tests see as isEmpty().
    QRect box;
    const int last = toRow < 0 ? image.height() - 1 : toRow;
    for (int y = fromRow; y <= last; ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (isText(image.pixel(x, y)))
                box |= QRect(x, y, 1, 1);
        }
    }
    return box;
}

} // namespace

void CaptionCompositorTest::canvasPlacesPicture_data()
{
    QTest::addColumn<QSize>("pictureSize");
    QTest::addColumn<QImage::Format>("format");
    QTest::newRow("smaller picture") << QSize(100, 80) << QImage::Format_RGB32;
    QTest::newRow("24-bit picture") << QSize(100, 80) << QImage::Format_RGB888;
    QTest::newRow("larger picture is cut, not scaled") << QSize(300, 200) << QImage::Format_RGB32;
    // An invalid QSize is (-1, -1), so no sampled point counts as covered and the whole canvas
    // must be background.
    QTest::newRow("no picture") << QSize() << QImage::Format_RGB32;
}

void CaptionCompositorTest::canvasPlacesPicture()
{
    QFETCH(QSize, pictureSize);
    QFETCH(QImage::Format, format);
    const QImage picture
        = pictureSize.isValid() ? solid(pictureSize, pictureColor, format) : QImage();
    const QImage out = CaptionCompositor::canvas(picture, canvasSize, background);

    QCOMPARE(out.size(), canvasSize);
    QCOMPARE(out.format(), QImage::Format_RGB32);
    // Steps of 7 still land on both sides of the picture's edge: for 100×80, column 98 and row 77
    // must show the picture, column 105 and row 84 the background.
    for (int y = 0; y < out.height(); y += 7) {
        for (int x = 0; x < out.width(); x += 7) {
            const bool covered = x < pictureSize.width() && y < pictureSize.height();
            QCOMPARE(out.pixelColor(x, y), covered ? pictureColor : background);
        }
    }
}

void CaptionCompositorTest::canvasTakesMatchingFrameWithoutCopy()
{
    // A frame of the canvas size is the common case; copying it would cost a frame copy
    // per capture at large sizes.
    QImage frame = solid(canvasSize, pictureColor);
    // constBits() reads the address without detaching the image. The same address after the move
    // means the canvas is the very pixel buffer that was handed in.
    const uchar *pixels = frame.constBits();
    const QImage out = CaptionCompositor::canvas(std::move(frame), canvasSize, background);
    QCOMPARE(out.constBits(), pixels);
}

void CaptionCompositorTest::bands_data()
{
    // Bands at the top hold 0, 1 or 2 lines; a bottom band holds one.
    QTest::addColumn<CaptionOptions>("opts");
    QTest::addColumn<int>("topBandLines");
    QTest::addColumn<bool>("bottomBand");
    using fixture::options;
    // The arguments read as split, upper line, lower line and frame width. A frame of 0 keeps the
    // bands at the canvas edge, where the rows are counted from.
    QTest::newRow("split, both lines") << options(true, true, true, 0) << 1 << true;
    QTest::newRow("split, bottom only: top shows picture")
        << options(true, false, true, 0) << 0 << true;
    QTest::newRow("not split, both lines") << options(false, true, true, 0) << 2 << false;
    QTest::newRow("not split, bottom only") << options(false, false, true, 0) << 1 << false;
    QTest::newRow("no lines: no band") << options(false, false, false, 0) << 0 << false;
    for (bool split : {true, false}) {
        CaptionOptions clear = options(split, true, true, 0);
        clear.transparent = true;
        QTest::addRow("transparent, split %d", split) << clear << 0 << false;
    }
}

void CaptionCompositorTest::bands()
{
    QFETCH(CaptionOptions, opts);
    QFETCH(int, topBandLines);
    QFETCH(bool, bottomBand);
    const CaptionOptions o = coloured(opts);
    const QImage out = compose(o);
    // A band is 4 rows taller than its lines. Two lines at the top fill rows 0 to 3 + 2h, and row
    // 4 + 2h is the first of the picture; a single line at the bottom starts at row H - 4 - h.
    const int h = lineHeight(o);
    const int x = out.width() - 3; // right of the short texts
    const int H = out.height();

    // Last band row and first picture row at each edge; without a band the edge row is picture.
    const int topRows = topBandLines ? 4 + topBandLines * h : 0;
    if (topRows)
        QCOMPARE(out.pixelColor(x, topRows - 1), bandColor);
    QCOMPARE(out.pixelColor(x, topRows), pictureColor);
    const int bottomRows = bottomBand ? 4 + h : 0;
    if (bottomRows)
        QCOMPARE(out.pixelColor(x, H - bottomRows), bandColor);
    QCOMPARE(out.pixelColor(x, H - bottomRows - 1), pictureColor);
    // The outermost rows show that a band reaches the canvas edge rather than floating inside it,
    // and the middle row that the picture between the bands stays free.
    QCOMPARE(out.pixelColor(x, 0), topRows ? bandColor : pictureColor);
    QCOMPARE(out.pixelColor(x, H - 1), bottomRows ? bandColor : pictureColor);
    QCOMPARE(out.pixelColor(x, H / 2), pictureColor);
}

void CaptionCompositorTest::frame_data()
{
    QTest::addColumn<int>("width");
    for (int f : {2, 10, 20})
        QTest::addRow("%d pixels", f) << f;
}

void CaptionCompositorTest::frame()
{
    QFETCH(int, width);
    // No lines: only the frame is drawn, even with a band colour set.
    const QImage out = compose(coloured(fixture::options(false, false, false, width)));
    // With f = 10 on the 160 wide canvas the frame takes columns 0 to 9 and 150 to 159, so columns
    // 10 and 149 must be picture. Being one pixel too wide or too narrow fails on either side.
    const int W = out.width(), H = out.height(), f = width;
    QCOMPARE(out.size(), canvasSize);
    const QList<QPair<QPoint, QPoint>> edges{
        // last frame pixel, first picture pixel
        {{f - 1, H / 2}, {f, H / 2}},
        {{W - f, H / 2}, {W - f - 1, H / 2}},
        {{W / 2, f - 1}, {W / 2, f}},
        {{W / 2, H - f}, {W / 2, H - f - 1}},
    };
    for (const auto &[inFrame, inside] : edges) {
        QCOMPARE(out.pixelColor(inFrame), frameColor);
        QCOMPARE(out.pixelColor(inside), pictureColor);
    }
    QCOMPARE(out.pixelColor(0, 0), frameColor);
    QCOMPARE(out.pixelColor(W - 1, H - 1), frameColor);
}

void CaptionCompositorTest::frameLiesOverBand()
{
    // The frame is 6 wide, so it covers columns 154 to 159 and rows 0 to 5. Point (159, 3) lies at
    // the height of the band and must still be frame; (153, 6) is the first point inside the frame
    // and must be band.
    const QImage out = compose(coloured(fixture::options(false, true, true, 6)));
    QCOMPARE(out.pixelColor(out.width() - 1, 3), frameColor);
    QCOMPARE(out.pixelColor(out.width() - 7, 6), bandColor);
}

void CaptionCompositorTest::textStaysInsideItsBand()
{
    const CaptionOptions o = coloured(fixture::options(false, true, false, 4));
    const QString text = QStringLiteral("12:34 HELLO");
    const QImage out = compose(o, text);
    const int h = lineHeight(o);
    // The frame's 4 rows push the band down, and the band adds its own 4 plus one line.
    const QRect band(0, 0, out.width(), 4 + 4 + h);

    const QRect box = textBox(out);
    QVERIFY2(!box.isEmpty(), "no text drawn");
    QVERIFY2(band.contains(box), qPrintable(QStringLiteral("text outside its band")));
    // The left bound is counted from the canvas edge and leaves out the frame's 4 columns, while
    // the top bound below includes its 4 rows.
    QVERIFY(box.left() >= 2 && box.left() <= 4); // the left margin, plus the glyph's bearing
    QVERIFY(box.top() >= 4 + 2); // frame 4, then 2 pixels
    // The advance includes the blank space beside the outer glyphs and the box does not, hence the
    // 3 pixels of tolerance.
    QVERIFY(qAbs(box.width()
                - QFontMetrics(CaptionCompositor::captionFont(o), &out).horizontalAdvance(text))
        <= 3);
}

void CaptionCompositorTest::reverseSwapsTexts_data()
{
    QTest::addColumn<bool>("reverse");
    QTest::addColumn<bool>("split");
    QTest::newRow("date on top") << false << false;
    QTest::newRow("reverse: title on top") << true << false;
    QTest::newRow("split: date on top") << false << true;
    QTest::newRow("split, reverse: title on top") << true << true;
}

void CaptionCompositorTest::reverseSwapsTexts()
{
    QFETCH(bool, reverse);
    QFETCH(bool, split);
    CaptionOptions o = coloured(fixture::options(split, true, true, 0));
    o.reverse = reverse;
    o.title = QStringLiteral("WWWWWWWWWWWW"); // far wider than the date
    const QImage out = compose(o, QStringLiteral("1"));
    const int h = lineHeight(o);

    // Text starts 2 rows into its band, so the upper line has rows 2 to 1 + h. The other line
    // follows directly in a shared band, or lies in the last 4 + h rows when split.
    const QRect top = textBox(out, 0, 2 + h - 1);
    const QRect bottom
        = split ? textBox(out, out.height() - 4 - h) : textBox(out, 2 + h, 2 + 2 * h);
    QVERIFY(!top.isEmpty() && !bottom.isEmpty());
    const QRect &wide = reverse ? top : bottom;
    const QRect &narrow = reverse ? bottom : top;
    // Glyphs are not read: twelve W's against a single 1 differ so much in width that the ratio
    // alone tells which text is on which line.
    QVERIFY2(wide.width() > 5 * narrow.width(), "the title is not on the expected line");
}

void CaptionCompositorTest::centredTextWiderThanCanvasIsCut()
{
    CaptionOptions o = coloured(fixture::options(false, true, false, 0));
    o.centered = true;
    const QImage out = compose(o, QString(60, QChar(0x2588))); // full blocks, no gaps
    QCOMPARE(out.size(), canvasSize);
    // Text aligned to the left would start at the margin, 2 pixels in. Reaching column 0 as well
    // as column 159 shows that the centred text overhangs both sides and is cut there.
    const QRect box = textBox(out);
    QCOMPARE(box.left(), 0);
    QCOMPARE(box.right(), out.width() - 1);
}

void CaptionCompositorTest::missingFontFallsBack_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<qreal>("size");
    QTest::addColumn<qreal>("drawnSize");
    // A positive size is kept whatever becomes of the name; zero and negative sizes are replaced
    // by 10 points.
    QTest::newRow("no name: the size still counts") << QString() << qreal(36) << qreal(36);
    QTest::newRow("no size") << QStringLiteral("DejaVu Serif") << qreal(0) << qreal(10);
    QTest::newRow("negative size") << QStringLiteral("DejaVu Serif") << qreal(-1) << qreal(10);
    QTest::newRow("font not installed")
        << QStringLiteral("No Such Font 9") << qreal(12) << qreal(12);
}

void CaptionCompositorTest::missingFontFallsBack()
{
    QFETCH(QString, name);
    QFETCH(qreal, size);
    QFETCH(qreal, drawnSize);
    CaptionOptions o = coloured(fixture::options(false, true, false, 0));
    o.fontName = name;
    o.fontSize = size;
    // Bold shows that the style, too, survives the fallback.
    o.bold = true;

    const QFont font = CaptionCompositor::captionFont(o);
    QCOMPARE(font.pointSizeF(), drawnSize);
    QVERIFY(font.bold());
    QVERIFY2(!textBox(compose(o, QStringLiteral("12:00"))).isEmpty(), "no text drawn");
}

namespace {

// Magenta shares its full red with the yellow text and has blue where the text has green, which is
// what lets isTextOverEdge() recognise any mixture of the two.
const QColor edgeColor(255, 0, 255);

// A pixel wholly covered by a glyph of the text colour.
bool isFullText(QRgb pixel)
{
    return pixel == textColor.rgb();
}

// Text drawn over its edge: a blend of yellow and magenta, nothing of the picture.
bool isTextOverEdge(QRgb pixel)
{
    // Halfway between text and edge is about (255, 128, 127): red stays full and green plus blue
    // stays at 255. Plain text and plain edge pass as well, while white has a sum of 510 and black
    // no red. The margins allow for rounding.
    return qRed(pixel) >= 250 && qAbs(qGreen(pixel) + qBlue(pixel) - 255) <= 6;
}

// Whether every wholly covered glyph pixel has text or edge at the given offset from it.
bool everyGlyphPixelHas(const QImage &image, QPoint offset, int *glyphPixels = nullptr)
{
    // Glyph pixels whose offset point falls off the canvas are neither judged nor counted. With
    // none left the answer is true, so a caller has to look at the count before relying on it.
    const QRect inside = image.rect();
    int count = 0;
    bool all = true;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QPoint at(x, y);
            if (!isFullText(image.pixel(at)) || !inside.contains(at + offset))
                continue;
            ++count;
            all = all && isTextOverEdge(image.pixel(at + offset));
        }
    }
    if (glyphPixels)
        *glyphPixels = count;
    return all;
}

} // namespace

void CaptionCompositorTest::edgeAroundGlyphs_data()
{
    QTest::addColumn<int>("edge");
    QTest::addColumn<qreal>("size");
    QTest::addColumn<QString>("picture");
    // The edge travels as a number, 1 for outline and 2 for shadow, and is cast back to the enum
    // in the test.
    for (const char *picture : {"white", "black", "busy"}) {
        for (qreal size : {10, 36}) {
            QTest::addRow("outline, %d pt, %s", int(size), picture) << 1 << size << picture;
            QTest::addRow("shadow, %d pt, %s", int(size), picture) << 2 << size << picture;
        }
        QTest::addRow("off, %s", picture) << 0 << qreal(10) << picture;
    }
}

// Straight on the picture (no band), each glyph pixel has the edge where the edge reaches:
// all round it for an outline, below and to the right for a shadow; the reach grows with the
// caption's size.
void CaptionCompositorTest::edgeAroundGlyphs()
{
    QFETCH(int, edge);
    QFETCH(qreal, size);
    QFETCH(QString, picture);
    CaptionOptions o = coloured(fixture::options(false, true, true, 0));
    o.fontSize = size;
    o.title = QStringLiteral("Wg");
    // At opacity 0 the glyphs stand on the picture itself, so a missing edge shows as picture
    // colour and not as band.
    o.extras.bandOpacity = 0;
    o.extras.edge = CaptionExtras::TextEdge(edge);
    o.extras.edgeColor = edgeColor;
    const QSize size2(320, 240);
    const QImage taken = picture == QLatin1String("busy")
        ? busyPicture(size2, QImage::Format_RGB32)
        : solid(size2, picture == QLatin1String("white") ? Qt::white : Qt::black);
    const QImage out = CaptionCompositor::compose(taken, size2, o, QStringLiteral("12:34"));
    // The offsets tested are the full reach, 1 pixel at 10 points and 4 at 36, so an edge that is
    // too thin fails as surely as a missing one.
    const int w = CaptionCompositor::edgeWidth(lineHeight(o));
    QCOMPARE(w, size > 10 ? 4 : 1);

    int glyphPixels = 0;
    // The diagonal offset looks down and to the right, where a shadow falls; the four straight
    // offsets together look all round.
    const bool shadowSide = everyGlyphPixelHas(out, QPoint(w, w), &glyphPixels);
    QVERIFY2(glyphPixels > 20, "too few glyph pixels to tell");
    const bool allRound = everyGlyphPixelHas(out, QPoint(-w, 0))
        && everyGlyphPixelHas(out, QPoint(w, 0)) && everyGlyphPixelHas(out, QPoint(0, -w))
        && everyGlyphPixelHas(out, QPoint(0, w));
    // Without an edge, pixels on a glyph's rim have bare picture beside them, so both answers must
    // be false. A shadow leaves the upper and left rims bare, so it must fail the all-round check
    // while passing the diagonal one.
    switch (CaptionExtras::TextEdge(edge)) {
    case CaptionExtras::TextEdge::Off:
        QVERIFY(!shadowSide && !allRound);
        break;
    case CaptionExtras::TextEdge::Outline:
        QVERIFY(allRound);
        break;
    case CaptionExtras::TextEdge::Shadow:
        QVERIFY(shadowSide && !allRound);
        break;
    }
}

void CaptionCompositorTest::bandOpacity_data()
{
    QTest::addColumn<int>("opacity");
    for (int opacity : {0, 25, 50, 100})
        QTest::addRow("%d%%", opacity) << opacity;
}

// The band is laid over the picture at its opacity; the frame and the texts stay solid.
void CaptionCompositorTest::bandOpacity()
{
    QFETCH(int, opacity);
    CaptionOptions o = coloured(fixture::options(false, true, true, 4));
    o.extras.bandOpacity = opacity;
    const QImage out = compose(o);
    // The frame takes the 4 outer pixels, so column 154 and row 6 are inside it.
    const QColor seen = out.pixelColor(out.width() - 6, 6); // in the band, right of the texts
    // At 25 percent the green is 160 + (0 - 160) * 0.25 = 120 and the blue 255 * 0.25 = 63.75. The
    // comparison allows 1 for rounding to whole levels.
    auto mixed
        = [opacity](int band, int picture) { return picture + (band - picture) * opacity / 100.0; };
    QVERIFY2(qAbs(seen.red() - mixed(bandColor.red(), pictureColor.red())) <= 1
            && qAbs(seen.green() - mixed(bandColor.green(), pictureColor.green())) <= 1
            && qAbs(seen.blue() - mixed(bandColor.blue(), pictureColor.blue())) <= 1,
        qPrintable(seen.name()));
    QCOMPARE(out.pixelColor(0, 6), frameColor);
    QCOMPARE(out.pixelColor(out.width() / 2, out.height() / 2), pictureColor);
    // The rows searched span the 4 of the frame and the 4 + 2h of the band; the frame's red has no
    // green and is not taken for text.
    QVERIFY(!textBox(out, 0, 8 + 2 * lineHeight(o)).isEmpty());
}

void CaptionCompositorTest::secondLineGetsItsRow_data()
{
    QTest::addColumn<bool>("split");
    QTest::addColumn<bool>("reverse");
    QTest::newRow("shared band, title below") << false << false;
    QTest::newRow("shared band, title on top") << false << true;
    QTest::newRow("split, title at the bottom") << true << false;
    QTest::newRow("split, title on top") << true << true;
}

// The second line is drawn on a row of its own right under the title, and the title's band
// grows by that row.
void CaptionCompositorTest::secondLineGetsItsRow()
{
    QFETCH(bool, split);
    QFETCH(bool, reverse);
    CaptionOptions o = coloured(fixture::options(split, true, true, 0));
    o.reverse = reverse;
    o.title = QStringLiteral("T");
    o.extras.secondLine = QStringLiteral("WWWWWWWW");
    const QImage out = compose(o, QStringLiteral("1"));
    const int h = lineHeight(o), H = out.height(), x = out.width() - 3;

    // The title's row and the second line's: the first rows of the band that holds them.
    const bool titleBelow = split && !reverse;
    // A bottom band with two lines starts at H - 4 - 2h, and its text 2 rows further down. For
    // example, h = 16 and H = 120 put the title in rows 86 to 101 and the second line in 102 to
    // 117. At the top the title starts at row 2, or one line lower when the date comes first.
    const int titleRow = titleBelow ? H - 4 - 2 * h + 2 : 2 + (reverse ? 0 : h);
    const QRect title = textBox(out, titleRow, titleRow + h - 1);
    const QRect second = textBox(out, titleRow + h, titleRow + 2 * h - 1);
    QVERIFY(!title.isEmpty());
    QVERIFY2(second.width() > 5 * title.width(), "the second line is not under the title");

    // Split, the title's band holds the title and the second line; shared, it holds the date as
    // well, hence three lines.
    const int bandRows = split ? 4 + 2 * h : 4 + 3 * h;
    const int firstBandRow = titleBelow ? H - bandRows : 0;
    const int lastBandRow = titleBelow ? H - 1 : bandRows - 1;
    // The band's first and last rows and the row just beyond it fix its height exactly, so a band
    // that failed to grow, or grew twice, is noticed.
    QCOMPARE(out.pixelColor(x, firstBandRow), bandColor);
    QCOMPARE(out.pixelColor(x, lastBandRow), bandColor);
    QCOMPARE(out.pixelColor(x, titleBelow ? firstBandRow - 1 : lastBandRow + 1), pictureColor);
}

// As a title of that length: laid out, cut at the canvas edges, and the band as for any line.
void CaptionCompositorTest::longSecondLineIsCut()
{
    CaptionOptions o = coloured(fixture::options(false, true, true, 0));
    o.centered = true;
    o.extras.edge = CaptionExtras::TextEdge::Outline;
    o.extras.secondLine = QString(10000, QChar(0x2588)); // full blocks, no gaps
    const QImage out = compose(o);
    const int h = lineHeight(o);
    QCOMPARE(out.size(), canvasSize);
    // Date and title take the first two text rows, so the second line starts at row 2 + 2h.
    const QRect second = textBox(out, 2 + 2 * h, 2 + 3 * h - 1);
    QCOMPARE(second.left(), 0);
    QCOMPARE(second.right(), out.width() - 1);
    // The first row under a band of three lines must be plain picture: neither the length of the
    // text nor its outline may make the band taller.
    QCOMPARE(out.pixelColor(out.width() - 1, 4 + 3 * h), pictureColor);
}

void CaptionCompositorTest::drawsAsBefore_data()
{
    // The row names double as the names of the golden pictures, so renaming a row also changes
    // which picture it is compared with. None of the rows sets anything in extras; one that did
    // would no longer test the defaults.
    QTest::addColumn<CaptionOptions>("opts");
    QTest::addColumn<QSize>("pictureSize");
    QTest::addColumn<QImage::Format>("format");
    QTest::addColumn<QString>("dateTime");
    using fixture::options;
    const QString date = QStringLiteral("12/14/2005 9:46:05 AM");
    const QSize full(320, 240);

    CaptionOptions designed = coloured(options(true, true, true, 2));
    designed.reverse = true;
    designed.title = QStringLiteral("Vuestrel-Divo");
    QTest::newRow("split-reverse-frame") << designed << full << QImage::Format_RGB32 << date;
    // The same caption and colours as the row before, with only the picture's pixel format
    // changed.
    QTest::newRow("camera-frame-rgb888") << designed << full << QImage::Format_RGB888 << date;

    CaptionOptions shared = coloured(options(false, true, true, 0));
    shared.centered = true;
    shared.title = QStringLiteral("Garden, north side");
    QTest::newRow("shared-centred") << shared << full << QImage::Format_RGB32 << date;

    CaptionOptions styled = coloured(options(false, true, true, 6));
    styled.transparent = true;
    styled.bold = styled.italic = styled.underline = true;
    styled.fontSize = 20;
    styled.title = QStringLiteral("Über Ärger");
    QTest::newRow("transparent-styled") << styled << full << QImage::Format_RGB32 << date;

    CaptionOptions lower = coloured(options(true, false, true, 0));
    lower.fontName = QStringLiteral("DejaVu Serif");
    lower.fontSize = 36;
    lower.textColor = Qt::white;
    lower.title = QStringLiteral("Bay");
    QTest::newRow("split-bottom-36pt") << lower << full << QImage::Format_RGB32 << date;

    CaptionOptions wide = coloured(options(false, true, true, 4));
    wide.centered = true;
    wide.title = QString(300, u'W');
    // The picture covers only 100×60 of the 320×240 canvas, so this row also draws background
    // beside and below it, with a title cut at both ends.
    QTest::newRow("small-picture-wide-title")
        << wide << QSize(100, 60) << QImage::Format_RGB32 << QStringLiteral("14.12.2005 09:46:05");
}

// With the options of the [Caption] group at their defaults, every picture is drawn pixel
// for pixel as it was before they existed.
void CaptionCompositorTest::drawsAsBefore()
{
    QFETCH(CaptionOptions, opts);
    QFETCH(QSize, pictureSize);
    QFETCH(QImage::Format, format);
    QFETCH(QString, dateTime);
    CaptureOptions capture;
    capture.caption = opts;
    capture.captionEnabled = true;
    capture.iWidth = 320;
    capture.iHeight = 240;
    // Drawn through the capture cycle rather than the compositor alone, which is why the caption
    // has to be enabled and the canvas size set in the capture options.
    const QImage drawn = CaptureCycle::compose(busyPicture(pictureSize, format), capture, dateTime);
    const QString difference
        = fixture::comparedWithGolden(drawn, QString::fromLatin1(QTest::currentDataTag()));
    // An empty string stands for a match; otherwise the text becomes the failure message.
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
}
