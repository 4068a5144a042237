#include "SystemBell.h"

#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

namespace SystemBell {

void ring()
{
    const auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t *connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return;
    // 0: the volume the user set for the bell.
    xcb_bell(connection, 0);
    xcb_flush(connection);
}

} // namespace SystemBell
