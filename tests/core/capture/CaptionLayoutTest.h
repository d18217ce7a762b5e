#pragma once

#include <QObject>

// The caption geometry on its own: bands, frame and text positions.
class CaptionLayoutTest : public QObject
{
    Q_OBJECT
private slots:
    void layout_data();
    void layout();
    void centring_data();
    void centring();
    void bandHeights();
    void secondLine_data();
    void secondLine();
};
