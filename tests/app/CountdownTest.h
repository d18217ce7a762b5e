#pragma once

#include <QObject>

// The one-second countdown, driven tick by tick without waiting for the clock.
class CountdownTest : public QObject
{
    Q_OBJECT
private slots:
    void fiveSecondIntervalNeverWarns();
    void tenSecondIntervalWarnsThenCaptures_data();
    void tenSecondIntervalWarnsThenCaptures();
    void singleShot_data();
    void singleShot();
    void stopAndStartResumes();
    void resetReloadsAndStops();
    void choosingAnIntervalStopsTheCountdown();
    void zeroIntervalCapturesOnEveryTick();
    void captionShowsTimeLeftWhileMinimised();
    void captureClickPausesTheCountdown();
};
