#pragma once

#include <QObject>

#include <memory>

class VideoCapture;

// The live picture and the device's Source and Format dialogs, over a test-pattern camera
// driven by a hand-turned clock.
class VideoUiTest : public QObject
{
    Q_OBJECT
private slots:
    void init();

    void liveViewShowsTheNewestFrameAtTopLeft();
    void liveViewWithoutPictureIsNeutral_data();
    void liveViewWithoutPictureIsNeutral();
    void liveViewRestsWhileMinimised();
    void liveViewShowsLossUntilFramesReturn();

    void sourceDialogFollowsTheControlList();
    void sourceDialogEditorFitsItsControl_data();
    void sourceDialogEditorFitsItsControl();
    void sourceDialogSliderShowsTheClampedValue();
    void sourceDialogChangesReachTheDeviceAtOnce();
    void sourceDialogEnablesWhatTheDeviceEnables();
    void sourceDialogRestoresARefusedChange();

    void formatDialogListsEveryMode();
    void formatDialogOkAppliesTheChosenMode();
    void formatDialogCancelChangesNothing_data();
    void formatDialogCancelChangesNothing();
    void formatDialogStaysOpenWhenRefused();

private:
    enum class Camera { Pattern, Strict };
    std::unique_ptr<VideoCapture> connectedCapture(Camera camera = Camera::Pattern);
    void nextFrame(VideoCapture &capture, qint64 ms = 34);
    void loseSource(VideoCapture &capture);

    qint64 m_ms = 0; // the component's clock
    qint64 m_patternMs = 0; // the test pattern's clock; stands still to stall the source
    bool m_patternFollows = true;
};
