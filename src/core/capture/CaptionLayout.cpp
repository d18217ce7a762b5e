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

// The heights of the bands: the shared one, and the upper and lower ones when split.
struct BandHeights
{
    int shared = 0;
    int top = 0;
    int bottom = 0;
};

QList<QRect> bandsFor(QSize canvas, const CaptionOptions &options, BandHeights heights)
{
    if (options.transparent)
        return {};
    if (options.split) {
        QList<QRect> bands;
        if (options.topLine)
            bands << QRect(0, 0, canvas.width(), heights.top);
        if (options.bottomLine)
            bands << QRect(0, canvas.height() - heights.bottom, canvas.width(), heights.bottom);
        return bands;
    }
    if (options.topLine || options.bottomLine)
        return {QRect(0, 0, canvas.width(), heights.shared)};
    return {};
}

} // namespace

CaptionLayout CaptionLayout::compute(
    QSize canvas, const CaptionOptions &options, int lineHeight, TextWidths widths)
{
    const int lines = int(options.topLine) + int(options.bottomLine);
    const int f = options.frameOn ? std::max(options.frameSize, 0) : 0;
    const bool titleOn = options.reverse ? options.topLine : options.bottomLine;
    const bool second = titleOn && !options.extras.secondLine.isEmpty();
    const int extraOnTop = second && options.reverse ? lineHeight : 0;
    const int extraBelow = second && !options.reverse ? lineHeight : 0;

    CaptionLayout layout;
    layout.allLinesBand = roundHalfEven(f + 4 + (lines + int(second)) * double(lineHeight));
    layout.oneLineBand = roundHalfEven(f + 4 + double(lineHeight));
    const BandHeights heights{
        layout.allLinesBand, layout.oneLineBand + extraOnTop, layout.oneLineBand + extraBelow};
    layout.bands = bandsFor(canvas, options, heights);
    layout.frameWidth = f;
    layout.frame = f > 0 ? QRect(QPoint(0, 0), canvas) : QRect();

    layout.drawTop = options.topLine;
    layout.topText = QPoint(lineX(canvas.width(), widths.top, options.centered), f + 2);

    // Not split, the lower line follows the upper one (and the second line under a title on
    // top), or takes its place when it is off.
    const int bottomY = options.split ? canvas.height() - heights.bottom + 2
                                      : f + 2 + (options.topLine ? lineHeight : 0) + extraOnTop;
    layout.drawBottom = options.bottomLine;
    layout.bottomText = QPoint(lineX(canvas.width(), widths.bottom, options.centered), bottomY);

    layout.drawSecond = second;
    const int secondY = options.reverse ? f + 2 + lineHeight : bottomY + lineHeight;
    layout.secondText = QPoint(lineX(canvas.width(), widths.second, options.centered), secondY);
    return layout;
}
