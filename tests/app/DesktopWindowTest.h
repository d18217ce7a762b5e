#pragma once

#include <QObject>

// The window on a real X display under a real window manager, at the resolution the
// session was started with (96 or 120 DPI): outer size with the frame, decorations, and
// controls laid out in their designed twips.
class DesktopWindowTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void outerSizeIncludesTheFrame_data();
    void outerSizeIncludesTheFrame();
    void noMaximiseAction();
    void labelsAreNotCut();
};
