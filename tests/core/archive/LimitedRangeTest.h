#pragma once

#include <QObject>

// JPEG's levels turned into video's, each rounded to the nearest one.
class LimitedRangeTest : public QObject
{
    Q_OBJECT
private slots:
    void nearestVideoLevel_data();
    void nearestVideoLevel();
};
