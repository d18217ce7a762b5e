#include "CaptionCompositor.h"

#include "CaptionLayout.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>

namespace {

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

// Text is placed by its top-left corner; QPainter wants the baseline.
void paintText(QPainter &painter, QPoint topLeft, int ascent, const QString &text)
{
    painter.drawText(topLeft + QPoint(0, ascent), text);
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
    const CaptionLayout layout = CaptionLayout::compute(canvas.size(), options, metrics.height(),
        {metrics.horizontalAdvance(top), metrics.horizontalAdvance(bottom)});

    QPainter painter(&canvas);
    for (const QRect &band : layout.bands)
        painter.fillRect(band, options.bandColor);
    paintFrame(painter, layout, options.frameColor);
    painter.setFont(font);
    painter.setPen(options.textColor);
    if (layout.drawTop)
        paintText(painter, layout.topText, metrics.ascent(), top);
    if (layout.drawBottom)
        paintText(painter, layout.bottomText, metrics.ascent(), bottom);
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
