#include "CaptionLayout.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Nearest integer, a half going to the even neighbour, kept within 16 bits as the
// positions always were.
int roundHalfEven(double value)
{
    constexpr double lo = std::numeric_limits<qint16>::min();
    constexpr double hi = std::numeric_limits<qint16>::max();
    return int(std::clamp(std::nearbyint(value), lo, hi));
}

int lineX(int canvasWidth, int textWidth, bool centered)
{
    // The left margin stays 2 pixels whatever the frame, so a wide frame overlaps the text.
    return centered ? roundHalfEven((canvasWidth - textWidth) / 2.0) : 2;
}

QList<QRect> bandsFor(QSize canvas, const CaptionOptions &options, int b, int c)
{
    if (options.transparent)
        return {};
    if (options.split) {
        QList<QRect> bands;
        if (options.topLine)
            bands << QRect(0, 0, canvas.width(), c);
        if (options.bottomLine)
            bands << QRect(0, canvas.height() - c, canvas.width(), c);
        return bands;
    }
    if (options.topLine || options.bottomLine)
        return {QRect(0, 0, canvas.width(), b)};
    return {};
}

} // namespace

CaptionLayout CaptionLayout::compute(
    QSize canvas, const CaptionOptions &options, int lineHeight, TextWidths widths)
{
    const int lines = int(options.topLine) + int(options.bottomLine);
    const int f = options.frameOn ? std::max(options.frameSize, 0) : 0;

    CaptionLayout layout;
    layout.allLinesBand = roundHalfEven(f + 4 + lines * double(lineHeight));
    layout.oneLineBand = roundHalfEven(f + 4 + double(lineHeight));
    layout.bands = bandsFor(canvas, options, layout.allLinesBand, layout.oneLineBand);
    layout.frameWidth = f;
    layout.frame = f > 0 ? QRect(QPoint(0, 0), canvas) : QRect();

    layout.drawTop = options.topLine;
    layout.topText = QPoint(lineX(canvas.width(), widths.top, options.centered), f + 2);

    // Not split, the lower line follows the upper one, or takes its place when it is off.
    const int bottomY = options.split ? canvas.height() - layout.oneLineBand + 2
                                      : f + 2 + (options.topLine ? lineHeight : 0);
    layout.drawBottom = options.bottomLine;
    layout.bottomText = QPoint(lineX(canvas.width(), widths.bottom, options.centered), bottomY);
    return layout;
}
