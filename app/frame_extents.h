#pragma once
// The frame a window manager puts around a top-level window: its title bar and
// borders. Under X11 it is asked for (_NET_REQUEST_FRAME_EXTENTS) before the
// window is mapped, so the window can be sized and placed by its outer edges
// before it first shows.
#include <QMargins>

class QWidget;

// The frame window is going to get when first shown, in its own coordinates:
// the window manager's answer when asked, otherwise what Qt knows of it (none
// without a window manager).
QMargins ExpectedFrame(QWidget& window);
