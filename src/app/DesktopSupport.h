#pragma once

#include <Qt>

class QWindow;

// What the desktop the program runs on can tell and do where the platforms differ: Qt's
// scaling, Wayland keeping window positions to itself, X11 window managers that do not say
// how large their frames are.
namespace DesktopSupport {

// The window is laid out in twips from the screen's own resolution, and its views show the
// camera's frame pixel for pixel. Qt's scaling would instead magnify the 96-DPI layout by the
// desktop's factor (1.25 at 120 DPI) and upscale both pictures, so it stays off unless the
// user asks for it in Qt's own variables. Called before the application object is made,
// and handOnScaling() after it, so that the programs started from here (the mail program,
// a browser) scale as the desktop wants.
void keepDevicePixels();
void handOnScaling();

// False where a window cannot learn where it stands on the screen (Wayland).
bool reportsWindowPositions();

// False under an X11 window manager that does not publish the size of its frames: the size
// Qt then guesses from the window tree may count shadows and invisible borders.
bool reportsFrameSize();

// Asks a Wayland compositor at once to drop a maximised or full-screen state that the window
// has just requested, before it answers with a screen-sized configuration; false where this is
// not a Wayland window.
bool withdrawState(QWindow *window, Qt::WindowState state);

} // namespace DesktopSupport
