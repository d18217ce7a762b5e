#pragma once

#include <QObject>

// The grey grid, the mask, the trigger's gap rule and the stored settings.
class MotionPartsTest : public QObject
{
    Q_OBJECT
private slots:
    void gridIsTheAreaMean_data();
    void gridIsTheAreaMean();
    void maskSurvivesItsText();
    void triggerKeepsTheGap_data();
    void triggerKeepsTheGap();
    void settingsRoundTripAndRefuseNonsense();
};
