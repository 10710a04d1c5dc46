#pragma once
// The frame a window manager puts around a top-level window: its title bar and
// borders. Under X11 it is asked for (_NET_REQUEST_FRAME_EXTENTS) before the
// window is mapped, so the window can be sized and placed by its outer edges
// before it first shows.
#include <QMargins>

#include <cstdint>

class QWidget;

class FrameExtentsQuestion {
public:
    // Asks at once, making the window native, where an X11 window manager answers
    // such requests: the answer then comes while the rest of the window is built.
    explicit FrameExtentsQuestion(QWidget& window);

    // The frame the window is going to get when first shown, in its own
    // coordinates: the window manager's answer (waited for briefly where it has
    // not come yet), otherwise what Qt knows of it (none without a window manager).
    QMargins Frame() const;

private:
    QWidget& window_;
    std::uint32_t answer_ = 0;  // the window property the answer comes in; 0 when not asked
};
