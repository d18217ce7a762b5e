#include "CaptionCompositor.h"

#include "CaptionLayout.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>

#include <algorithm>

namespace {

// One text line as the layout places it.
struct Line
{
    QPoint topLeft;
    QString text;
};

// At 100% the band is filled as it always was; below, the picture shows through it.
void paintBands(QPainter &painter, const CaptionLayout &layout, const CaptionOptions &options)
{
    const int opacity = std::clamp(options.extras.bandOpacity, 0, 100);
    if (opacity == 0)
        return;
    QColor colour = options.bandColor;
    if (opacity < 100)
        colour.setAlpha(qRound(opacity * 255 / 100.0));
    for (const QRect &band : layout.bands)
        painter.fillRect(band, colour);
}

// The border lies wholly inside the rectangle, as a pen drawn "inside solid" would put it.
void paintFrame(QPainter &painter, const CaptionLayout &layout, const QColor &color)
{
    const int f = layout.frameWidth;
    if (f <= 0)
        return;
    const QRect r = layout.frame;
    painter.fillRect(QRect(r.left(), r.top(), r.width(), f), color);
    painter.fillRect(QRect(r.left(), r.bottom() + 1 - f, r.width(), f), color);
    painter.fillRect(QRect(r.left(), r.top(), f, r.height()), color);
    painter.fillRect(QRect(r.right() + 1 - f, r.top(), f, r.height()), color);
}

// Where the glyphs are drawn again in the edge colour: every point of a small disc round
// them for an outline, a short diagonal down and to the right for a shadow.
QList<QPoint> edgeOffsets(CaptionExtras::TextEdge edge, int width)
{
    QList<QPoint> offsets;
    if (edge == CaptionExtras::TextEdge::Shadow) {
        for (int k = 1; k <= width; ++k)
            offsets << QPoint(k, k);
        return offsets;
    }
    for (int dy = -width; dy <= width; ++dy) {
        for (int dx = -width; dx <= width; ++dx) {
            if ((dx || dy) && dx * dx + dy * dy <= width * width + width)
                offsets << QPoint(dx, dy);
        }
    }
    return offsets;
}

// The glyphs are drawn once, in the edge colour, on a clear strip just large enough for
// them, and the strip is laid down at each offset: a long line costs one layout, not one
// per offset.
void paintEdge(QPainter &painter, const QImage &canvas, const QFontMetrics &metrics,
    const Line &line, const CaptionExtras &extras, int width)
{
    const int pad = width + metrics.height() / 2; // accents and italics reach past the line
    const int left = std::max(line.topLeft.x(), 0) - pad;
    const int right
        = std::min(line.topLeft.x() + metrics.horizontalAdvance(line.text), canvas.width()) + pad;
    if (right <= left)
        return;
    const QRect area(left, line.topLeft.y() - pad, right - left, metrics.height() + 2 * pad);
    QImage strip(area.size(), QImage::Format_ARGB32_Premultiplied);
    strip.setDotsPerMeterX(canvas.dotsPerMeterX()); // the font's pixel size follows them
    strip.setDotsPerMeterY(canvas.dotsPerMeterY());
    strip.fill(Qt::transparent);
    {
        QPainter glyphs(&strip);
        glyphs.setFont(painter.font());
        glyphs.setPen(extras.edgeColor);
        glyphs.drawText(line.topLeft - area.topLeft() + QPoint(0, metrics.ascent()), line.text);
    }
    for (const QPoint &offset : edgeOffsets(extras.edge, width))
        painter.drawImage(area.topLeft() + offset, strip);
}

// Every edge goes down before any text, so that no line's edge covers its neighbour's glyphs.
void paintLines(QPainter &painter, const QImage &canvas, const QFontMetrics &metrics,
    const QList<Line> &lines, const CaptionOptions &options)
{
    if (options.extras.edge != CaptionExtras::TextEdge::Off) {
        const int width = CaptionCompositor::edgeWidth(metrics.height());
        for (const Line &line : lines)
            paintEdge(painter, canvas, metrics, line, options.extras, width);
    }
    painter.setPen(options.textColor);
    // Text is placed by its top-left corner; QPainter wants the baseline.
    for (const Line &line : lines)
        painter.drawText(line.topLeft + QPoint(0, metrics.ascent()), line.text);
}

} // namespace

QImage CaptionCompositor::canvas(QImage picture, QSize canvasSize, const QColor &background)
{
    if (picture.size() == canvasSize && picture.format() == QImage::Format_RGB32)
        return picture;
    QImage out(canvasSize, QImage::Format_RGB32);
    if (out.isNull())
        return out;
    out.fill(background);
    if (!picture.isNull()) {
        QPainter painter(&out);
        painter.drawImage(QPoint(0, 0), picture);
    }
    return out;
}

void CaptionCompositor::drawCaptions(
    QImage &canvas, const CaptionOptions &options, const QString &dateTimeText)
{
    if (canvas.isNull())
        return;
    const QFont font = captionFont(options);
    const QFontMetrics metrics(font, &canvas);
    const QString &top = options.reverse ? options.title : dateTimeText;
    const QString &bottom = options.reverse ? dateTimeText : options.title;
    const QString &second = options.extras.secondLine;
    const CaptionLayout layout = CaptionLayout::compute(canvas.size(), options, metrics.height(),
        {metrics.horizontalAdvance(top), metrics.horizontalAdvance(bottom),
            second.isEmpty() ? 0 : metrics.horizontalAdvance(second)});

    QList<Line> lines;
    if (layout.drawTop)
        lines << Line{layout.topText, top};
    if (layout.drawBottom)
        lines << Line{layout.bottomText, bottom};
    if (layout.drawSecond)
        lines << Line{layout.secondText, second};

    QPainter painter(&canvas);
    paintBands(painter, layout, options);
    paintFrame(painter, layout, options.frameColor);
    painter.setFont(font);
    paintLines(painter, canvas, metrics, lines, options);
}

QImage CaptionCompositor::compose(
    QImage picture, QSize canvasSize, const CaptionOptions &options, const QString &dateTimeText)
{
    QImage out = canvas(std::move(picture), canvasSize, options.background);
    drawCaptions(out, options, dateTimeText);
    return out;
}

QFont CaptionCompositor::captionFont(const CaptionOptions &options)
{
    QFont font = QGuiApplication::font();
    if (!options.fontName.isEmpty())
        font.setFamilies({options.fontName});
    font.setPointSizeF(options.fontSize > 0 ? options.fontSize : 10);
    font.setBold(options.bold);
    font.setItalic(options.italic);
    font.setUnderline(options.underline);
    return font;
}

int CaptionCompositor::edgeWidth(int lineHeight)
{
    return std::max(1, qRound(lineHeight / 16.0));
}
