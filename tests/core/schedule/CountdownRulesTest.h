#pragma once

#include <QObject>

// What each second of the countdown means, apart from any window.
class CountdownRulesTest : public QObject
{
    Q_OBJECT
private slots:
    void ticksWarnAndCapture_data();
    void ticksWarnAndCapture();
    void tickDuringACycleIsDropped();
    void pauseHoldsOnlyARunningCountdown();
};
