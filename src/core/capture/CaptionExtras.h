#pragma once

#include <QColor>
#include <QString>

// What the captions offer beyond the window's caption panel, kept in the settings group
// "Caption": an edge that keeps the lines readable on any picture, a band the picture shows
// through, the user's own date and time pattern and a line under the title. At their
// defaults the captions are drawn exactly as the panel alone draws them.
struct CaptionExtras
{
    // The stored numbers: 0, 1 and 2.
    enum class TextEdge { Off = 0, Outline = 1, Shadow = 2 };

    TextEdge edge = TextEdge::Off;
    QColor edgeColor = Qt::black;
    int bandOpacity = 100; // percent: 0 no band at all, 100 a solid band
    QString dateTimeFormat; // Qt's date-time pattern ("yyyy-MM-dd HH:mm:ss"); empty: the locale's
    QString secondLine; // under the title, in the title's band; empty: none

    bool operator==(const CaptionExtras &) const = default;
};
