/*
 * Declares a Qt Test class: its private slots are the tests, and a slot ending in _data fills the
 * table for the test that shares the rest of its name.
 */
#pragma once

#include <QObject>

class NetworkCameraTest : public QObject
{
    Q_OBJECT
private slots:
    void addressesAreCheckedAndShownWithoutThePassword_data();
    void addressesAreCheckedAndShownWithoutThePassword();
    void captureMatchesTheStream_data();
    void captureMatchesTheStream();
    void passwordIsAskedFor_data();
    void passwordIsAskedFor();
    void badSourcesGiveOneClearLine_data();
    void badSourcesGiveOneClearLine();
    void lostCameraComesBack();
    void stallCountsAsLost();
    void sizeChangeMidStreamKeepsWorking();
    void closeAndAbortEndAPendingOpen();
};
