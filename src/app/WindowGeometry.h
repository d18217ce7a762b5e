#pragma once

#include <QList>
#include <QRect>

// Positions and sizes that follow the frame size, in twips (1/1440 inch) as the window
// was designed. Products and sums are single precision, like the values the window keeps.
namespace WindowGeometry {

constexpr float ViewsTop = 60;
constexpr float VideoLeft = 120;
constexpr float Frame3Height = 3975;
constexpr float MinOuterWidth = 8295;

struct ControlDimensions
{
    float viewWidth; // video view, canvas and image view
    float viewHeight;
    float picture2Left; // the image view stands right of the video view
    float frame3Top; // the lower panel, just under the views
};

ControlDimensions controlDimensions(qint32 width, qint32 height, float tx, float ty);

// Outer window size (title bar, menu bar and borders included).
float outerHeight(qint32 height, float ty, float frame3Height);
float outerWidth(qint32 width, float picture2Width, float picture2Left);

// Whether a window whose frame stands at `outer` can still be taken by its title bar: the bar
// (its top `titleHeight` rows) lies within the height of some screen's free area and
// overlaps it across by a hand's width at least.
bool titleBarReachable(const QRect &outer, int titleHeight, const QList<QRect> &screens);

// Twips per pixel for a logical resolution in dots per inch (15 at 96 DPI).
float twipsPerPixel(qreal dotsPerInch);
int toPixels(float twips, float twipsPerPixel);

} // namespace WindowGeometry
