/*
 * Declares the pattern device tests and keeps the hand-moved time they share.
 */
#pragma once

#include "VideoFixtures.h"

#include <QObject>

class TestPatternTest : public QObject
{
    Q_OBJECT
private slots:
    void appliesSizesLikeADriver_data();
    void appliesSizesLikeADriver();
    void picturesMoveWithTheClock();
    void controlsChangeThePicture_data();
    void controlsChangeThePicture();
    void controlsClampAndRestore();
    void offersAShortModeList();
    void readsAndRefusesOptions_data();
    void readsAndRefusesOptions();
    void scenesFollowTheClock();

private:
    /* Qt Test runs all slots on one object, so a time set in one test is still there in the next. */
    QDateTime m_now = testEpoch;
    TestPatternDevice::Clock clock()
    {
        /* Reads the member at each call, so moving m_now also moves time for a device already
           built. */
        return [this] { return m_now; };
    }
};
