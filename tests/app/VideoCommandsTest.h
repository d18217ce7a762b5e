#pragma once

#include <QObject>

// Connecting the camera at startup and the commands that change the frame size.
class VideoCommandsTest : public QObject
{
    Q_OBJECT
private slots:
    void noDeviceUsesTheDefaultSize();
    void deviceConnectsWithTheStoredSize();
    void newSizeDeletesThePicture();
    void refusedSizeKeepsThePicture();
    void failedSizeChangesNothing();
    void commandsWithoutADevice_data();
    void commandsWithoutADevice();
    void lossAndReturnAreLogged();
    void cameraGapAndReturn();
};
