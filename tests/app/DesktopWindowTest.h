#pragma once

#include <QObject>

// The window on a real desktop: an X display under a real window manager (at the
// resolution the session was started with, 96 or 120 DPI), or a Wayland compositor where Qt
// draws the title bar. Outer size with the frame, decorations, the maximised state that a
// fixed-size window refuses, and controls laid out in their designed twips.
class DesktopWindowTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void outerSizeIncludesTheFrame_data();
    void outerSizeIncludesTheFrame();
    void frameSizeChangeRefitsTheWindow();
    void noMaximiseAction();
    void maximiseIsRefused();
    void captureReachesTheView();
    void positionIsKeptWhereUnknown();
    void labelsAreNotCut();
};
