/*
 * Works out window and control sizes from the frame size and converts between twips and pixels.
 * The functions keep no state.
 */
#include "WindowGeometry.h"

#include <cmath>

namespace WindowGeometry {

ControlDimensions controlDimensions(qint32 width, qint32 height, float tx, float ty)
{
    const float viewWidth = tx * float(width);
    const float viewHeight = ty * float(height);
    return {viewWidth, viewHeight, viewWidth + 240.0f, viewHeight + 100.0f};
}

float outerHeight(qint32 height, float ty, float frame3Height)
{
    return ty * float(height) + frame3Height + 1000.0f;
}

float outerWidth(qint32 width, float picture2Width, float picture2Left)
{
    if (width <= 0)
        return MinOuterWidth;
    // At 15 twips per pixel, a 320-pixel frame gives 4800 + 5040 + 160 = 10000; a 160-pixel one
    // gives 5200 and is raised to the minimum.
    const float r = picture2Width + picture2Left + 160.0f;
    return r > MinOuterWidth ? r : MinOuterWidth;
}

bool titleBarReachable(const QRect &outer, int titleHeight, const QList<QRect> &screens)
{
    constexpr int Grip = 48; // pixels of the bar the pointer can take
    const QRect bar(outer.topLeft(), QSize(outer.width(), titleHeight));
    for (const QRect &screen : screens) {
        const QRect shared = bar & screen;
        // Each screen is judged alone, so parts on two screens do not add up. A bar narrower than
        // the grip must lie wholly on the screen.
        if (shared.height() == bar.height() && shared.width() >= qMin(Grip, bar.width()))
            return true;
    }
    return false;
}

float twipsPerPixel(qreal dotsPerInch)
{
    // A resolution of zero or less falls back to 15, so toPixels() is not handed a zero or
    // negative divisor from here.
    return dotsPerInch > 0 ? float(1440.0 / dotsPerInch) : 15.0f;
}

int toPixels(float twips, float twipsPerPixel)
{
    return int(std::lround(twips / twipsPerPixel));
}

} // namespace WindowGeometry
