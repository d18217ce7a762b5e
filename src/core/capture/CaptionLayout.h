#pragma once

#include "CaptionOptions.h"

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>

// Where the caption pass puts its bands, frame and texts, worked out without drawing so
// the geometry can be checked on its own. Rectangles exclude their far corner: a band
// from (0, 0) to (W, c) covers columns 0..W-1 and rows 0..c-1.
struct CaptionLayout
{
    struct TextWidths
    {
        int top = 0;
        int bottom = 0;
        int second = 0; // the line under the title
    };

    QList<QRect> bands; // filled in the band colour, in this order
    int frameWidth = 0; // 0: no frame; else the border width inside the canvas edges
    QRect frame; // the outlined rectangle, the whole canvas
    int allLinesBand = 0; // b: height of the shared band
    int oneLineBand = 0; // c: height of a band of its own, without a second line
    QPoint topText;
    bool drawTop = false;
    QPoint bottomText;
    bool drawBottom = false;
    // The second line sits right under the title, in the title's band, which grows by a
    // line for it. It goes with the title: while the title's line is off, so is it.
    QPoint secondText;
    bool drawSecond = false;

    // lineHeight is the font's line height; widths are the measured texts of each line.
    static CaptionLayout compute(
        QSize canvas, const CaptionOptions &options, int lineHeight, TextWidths widths);
};
