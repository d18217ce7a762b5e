#pragma once

#include <QObject>

// The live view's parts on their own: the key, the lock-out and the frame hub.
class LivePartsTest : public QObject
{
    Q_OBJECT
private slots:
    void keyIsRandomAndComparedWhole();
    void lockoutAfterTenFailuresInAMinute();
    void hubEncodesOnceOnlyWhileWatchedAtTheRate();
    void hubParksAViewerUntilTheNextFrame();
    void settingsDefaultOffAndLoopback();
    void settingsRoundTrip();
    void feedCaptionsFollowTheTitle();
    void feedDrawsTheCaptionGroup();
};
