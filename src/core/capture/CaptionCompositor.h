#pragma once

#include "CaptionOptions.h"

#include <QFont>
#include <QImage>
#include <QSize>
#include <QString>

// Builds the captured picture that is shown, saved and uploaded: the taken picture on a
// canvas of the frame size, with the caption layer (bands, frame, text lines) on top.
// Reads nothing but its arguments, so the clock and the controls stay with the caller.
class CaptionCompositor
{
public:
    // The canvas without captions: the picture at the top-left corner at its own size, the
    // background colour where it does not reach. Exactly canvasSize, RGB32. A picture that
    // already fills the canvas in RGB32 is taken over as it is, without a copy.
    static QImage canvas(QImage picture, QSize canvasSize, const QColor &background);

    // Paints bands, frame and texts onto the canvas. The date and time go on top unless
    // options.reverse puts the title there; the second line goes under the title. An outline
    // or shadow is drawn round the glyphs of every line, the band at its opacity.
    static void drawCaptions(
        QImage &canvas, const CaptionOptions &options, const QString &dateTimeText);

    // canvas() followed by drawCaptions().
    static QImage compose(QImage picture, QSize canvasSize, const CaptionOptions &options,
        const QString &dateTimeText);

    // The font of the options. No name (nothing selected in the list) means the application's
    // face, no size means 10 pt; a named font that is not installed is replaced by the font
    // system's closest match. Bold, italic and underline always apply.
    static QFont captionFont(const CaptionOptions &options);

    // How far an outline or shadow reaches past the glyphs, in pixels: it grows with the
    // caption's size (1 pixel at 10 pt on a 96 dpi picture), so that it stays in proportion.
    static int edgeWidth(int lineHeight);
};
