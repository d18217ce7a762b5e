/*
 * Answers platform questions from Qt's platform name first and asks the X server or the Wayland
 * window only where the name is not enough. keepDevicePixels() and handOnScaling() work as a pair
 * through scalingTurnedOff: the first sets an environment variable, the second removes it only if
 * the first really set it. The other functions need the application object, since the platform
 * name and native handles come from it.
 */
#include "DesktopSupport.h"

#include "xdg-shell-client-protocol.h"

#include <QGuiApplication>
#include <QWindow>
#include <qpa/qplatformnativeinterface.h>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>

namespace {

bool onWayland()
{
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

// Passes only-if-exists, so a name no client has interned yields XCB_ATOM_NONE, as does a failed
// request. The reply is allocated with malloc, hence free as its deleter.
xcb_atom_t atom(xcb_connection_t *connection, const char *name)
{
    const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&free)> reply(
        xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, 1, uint16_t(strlen(name)), name), nullptr),
        &free);
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// Whether the window manager lists the hint in _NET_SUPPORTED on the root window.
bool windowManagerSupports(const char *hint)
{
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t *connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return false;
    const xcb_atom_t supported = atom(connection, "_NET_SUPPORTED");
    const xcb_atom_t wanted = atom(connection, hint);
    if (supported == XCB_ATOM_NONE || wanted == XCB_ATOM_NONE)
        return false;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    const std::unique_ptr<xcb_get_property_reply_t, decltype(&free)> reply(
        xcb_get_property_reply(connection,
            xcb_get_property(connection, 0, root, supported, XCB_ATOM_ATOM, 0, 4096), nullptr),
        &free);
    if (!reply || reply->format != 32)
        return false;
    const auto *atoms = static_cast<const xcb_atom_t *>(xcb_get_property_value(reply.get()));
    // The length is in bytes: 80 bytes of 4-byte atoms are 20 entries.
    const int count = xcb_get_property_value_length(reply.get()) / int(sizeof(xcb_atom_t));
    return std::find(atoms, atoms + count, wanted) != atoms + count;
}

} // namespace

namespace DesktopSupport {

namespace {
bool scalingTurnedOff = false;
} // namespace

void keepDevicePixels()
{
    // One of these set by the user, even to an empty value, leaves the environment untouched.
    for (const char *chosen : {"QT_ENABLE_HIGHDPI_SCALING", "QT_SCALE_FACTOR",
             "QT_SCREEN_SCALE_FACTORS", "QT_USE_PHYSICAL_DPI"}) {
        if (qEnvironmentVariableIsSet(chosen))
            return;
    }
    scalingTurnedOff = qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
}

void handOnScaling()
{
    // Clearing the flag as it is read makes a second call do nothing.
    if (std::exchange(scalingTurnedOff, false))
        qunsetenv("QT_ENABLE_HIGHDPI_SCALING");
}

bool reportsWindowPositions()
{
    return !onWayland();
}

bool reportsFrameSize()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return true; // Qt draws the frame itself, or there is none
    return windowManagerSupports("_NET_FRAME_EXTENTS");
}

bool withdrawState(QWindow *window, Qt::WindowState state)
{
    if (!window || !onWayland())
        return false;
    auto *toplevel = static_cast<xdg_toplevel *>(
        QGuiApplication::platformNativeInterface()->nativeResourceForWindow(
            "xdg_toplevel", window));
    if (!toplevel)
        return false;
    // A state other than full screen is treated as maximised.
    if (state == Qt::WindowFullScreen)
        xdg_toplevel_unset_fullscreen(toplevel);
    else
        xdg_toplevel_unset_maximized(toplevel);
    return true;
}

} // namespace DesktopSupport
