#pragma once

#include <QObject>

// Decoding ahead of the encoder: frames arrive in the pictures' order with the damaged
// ones marked, in video levels, and stopping early never waits for the rest.
class TimeLapseFramesTest : public QObject
{
    Q_OBJECT
private slots:
    void framesInOrder();
    void stopsWithoutTakingEveryFrame();
};
