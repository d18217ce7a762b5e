/*
 * Declares the tests of the network camera dialog and its effects.
 */
#pragma once

#include <QObject>

class NetworkCameraWindowTest : public QObject
{
    Q_OBJECT
private slots:
    void testSaysWhatTheCameraSends();
    void chosenCameraIsUsedAtOnce();
};
