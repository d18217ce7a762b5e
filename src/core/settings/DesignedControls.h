#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>

// What the window's lists and swatches hold before any setting is loaded. The window fills
// its controls from here, and the headless command reads stored list positions against the
// same entries, so the two cannot drift apart.
namespace DesignedControls {

// The numbers offered by the font size and frame width lists, in list order.
const QList<int> &fontSizes();
const QList<int> &frameSizes();
// The countdown lengths offered, as minutes:seconds, in list order.
const QStringList &intervals();

// How many characters a text box takes (Qt's default for a line edit); the window cuts a
// longer stored text there, so the command does too.
constexpr int textBoxMaxLength = 32767;

// The one entry the font list holds before the installed families are added.
QString fontName();

// The canvas's background, and the colours of the three swatches.
QColor canvasBackground();
QColor textColor();
QColor swatchColor();

} // namespace DesignedControls
