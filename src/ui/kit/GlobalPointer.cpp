/*
 * Asks the X server over the application's XCB connection whether a mouse button is down, since Qt
 * sees only the presses in its own windows.
 */
#include "GlobalPointer.h"

#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <cstdlib>

namespace GlobalPointer {

bool buttonHeld()
{
    // Without the X11 native interface, as on Wayland or offscreen, the connection stays null and
    // the answer is false.
    const auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t *connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return false;
    // The pointer query needs a window, and the first screen's root window serves.
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    if (!screen)
        return false;
    xcb_query_pointer_reply_t *reply =
        xcb_query_pointer_reply(connection, xcb_query_pointer(connection, screen->root), nullptr);
    if (!reply)
        return false;
    // Only buttons 1 to 3 count. XCB allocates the reply with malloc, so it is released with
    // std::free.
    const bool held = (reply->mask & (XCB_BUTTON_MASK_1 | XCB_BUTTON_MASK_2 | XCB_BUTTON_MASK_3)) != 0;
    std::free(reply);
    return held;
}

} // namespace GlobalPointer
