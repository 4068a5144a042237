/*
 * Asks the X server whether a compositing manager runs for the current screen. It takes the screen
 * number from DISPLAY, interns _NET_WM_CM_S<n> without creating it, and checks whether any window
 * owns that selection. Without an X11 connection it answers true.
 */
#include "WindowCompositing.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <cstdlib>

namespace WindowCompositing {

bool active()
{
    const auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t *connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return true;
    // The screen of a display name such as ":0.1"; the default one otherwise.
    const QByteArray display = qgetenv("DISPLAY");
    const qsizetype dot = display.lastIndexOf('.');
    const qsizetype colon = display.lastIndexOf(':');
    // Example: in ":0.1" the dot follows the colon, giving screen 1. In "a.b:0" the dot comes
    // before the colon, and a missing dot gives −1; both give screen 0.
    const int screen = dot > colon ? display.mid(dot + 1).toInt() : 0;
    const QByteArray name = "_NET_WM_CM_S" + QByteArray::number(screen);
    xcb_intern_atom_reply_t *atom = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 1, quint16(name.size()), name.constData()), nullptr);
    // A null reply means the request failed, and that counts as no compositor.
    if (!atom)
        return false;
    const xcb_atom_t selection = atom->atom;
    // xcb replies are allocated for the caller to release, which is done with free() once the
    // needed field is copied out.
    std::free(atom);
    if (selection == XCB_ATOM_NONE)
        return false;
    xcb_get_selection_owner_reply_t *owner =
        xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, selection), nullptr);
    if (!owner)
        return false;
    // A selection with no owner window means no manager claimed the screen.
    const bool owned = owner->owner != XCB_WINDOW_NONE;
    std::free(owner);
    return owned;
}

} // namespace WindowCompositing
