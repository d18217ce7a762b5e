/*
 * Lists the tests that Qt Test finds as private slots and runs in the order declared. A slot whose
 * name ends in _data is no test of its own: it fills the rows, and the slot of the same name
 * without that ending runs once for each row.
 */
#pragma once

#include <QObject>

// The composed picture, checked pixel by pixel.
class CaptionCompositorTest : public QObject
{
    Q_OBJECT
private slots:
    void canvasPlacesPicture_data();
    void canvasPlacesPicture();
    void canvasTakesMatchingFrameWithoutCopy();
    void bands_data();
    void bands();
    void frame_data();
    void frame();
    void frameLiesOverBand();
    void textStaysInsideItsBand();
    void reverseSwapsTexts_data();
    void reverseSwapsTexts();
    void centredTextWiderThanCanvasIsCut();
    void missingFontFallsBack_data();
    void missingFontFallsBack();
    void edgeAroundGlyphs_data();
    void edgeAroundGlyphs();
    void bandOpacity_data();
    void bandOpacity();
    void secondLineGetsItsRow_data();
    void secondLineGetsItsRow();
    void longSecondLineIsCut();
    void drawsAsBefore_data();
    void drawsAsBefore();
};
