/*
 * Reaches the X connection through Qt's application object, null before one exists.
 */
#include "app/x11_connection.h"

#include <QGuiApplication>

xcb_connection_t* X11Connection()
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}
