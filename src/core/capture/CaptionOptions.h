#pragma once

#include "CaptionExtras.h"

#include <QColor>
#include <QString>

// What the caption pass needs from the "Caption" panel, read at the moment of a capture.
// The window turns each check box into a bool (only the checked state means on).
struct CaptionOptions
{
    bool topLine = true; // draw the upper text line
    bool bottomLine = true; // draw the lower text line
    bool split = false; // each line gets its own band: upper at the top, lower at the bottom
    bool reverse = false; // the title goes on top and the date and time below
    bool centered = false;
    bool transparent = false; // no band behind the text
    bool frameOn = false;
    int frameSize = 2; // border width in pixels, used only while frameOn
    // The font as the two lists and the style boxes give it. An empty name (nothing selected
    // in the list) means the application's face; a size of 0 or less means 10 pt.
    QString fontName;
    qreal fontSize = 0; // points
    bool bold = false;
    bool italic = false;
    bool underline = false;
    QColor textColor = Qt::black;
    QColor bandColor = Qt::white;
    QColor frameColor = Qt::black;
    QString title;
    QColor background = QColor(240, 240, 240); // shown where the picture does not reach
    CaptionExtras extras; // the settings group "Caption", not the panel's
};
