/*
 * Hands the X server a background pixel for one window. The window's visual is looked up by its
 * id, the colour is packed into that visual's bit layout, and the result is set as a window
 * attribute. Where a step cannot be done, such as on another platform or after a failed query, the
 * window is left as it was. Nothing is remembered here, so a native window created anew needs
 * another call.
 */
#include "platform/controls/window_background.h"

#include <QColor>
#include <QGuiApplication>
#include <QWidget>

#include <xcb/xcb.h>

#include <bit>
#include <cstdlib>
#include <memory>

namespace {

// xcb allocates replies with malloc and leaves them to the caller, so they need free rather than
// delete.
struct FreeReply {
    void operator()(void* reply) const { std::free(reply); }
};

xcb_connection_t* X11Connection()
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

// The result points into the connection's own setup data: it must not be freed and lasts as long
// as the connection.
const xcb_visualtype_t* VisualType(xcb_connection_t* connection, xcb_visualid_t visual)
{
    for (xcb_screen_iterator_t screen = xcb_setup_roots_iterator(xcb_get_setup(connection)); screen.rem;
         xcb_screen_next(&screen))
        for (xcb_depth_iterator_t depth = xcb_screen_allowed_depths_iterator(screen.data); depth.rem;
             xcb_depth_next(&depth))
            for (xcb_visualtype_iterator_t type = xcb_depth_visuals_iterator(depth.data); type.rem;
                 xcb_visualtype_next(&type))
                if (type.data->visual_id == visual)
                    return type.data;
    return nullptr;
}

// One 8-bit channel into the bits of a true-colour visual's mask.
std::uint32_t Channel(int value, std::uint32_t mask)
{
    // A zero mask would make the shift 32, which is undefined for a 32-bit value.
    if (mask == 0)
        return 0;
    const int shift = std::countr_zero(mask);
    const std::uint32_t most = mask >> shift;
    // Scales 0..255 to the mask's range, rounding to nearest. For mask 0xF800, shift is 11 and
    // most is 31, so 128 becomes 16 and lands as 0x8000.
    return ((std::uint32_t(value) * most + 127) / 255) << shift;
}

}  // namespace

void FillExposedAreasWith(QWidget& window, const QColor& colour)
{
    xcb_connection_t* connection = X11Connection();
    // Tested before winId, which would itself create a missing native window.
    if (!connection || !window.windowHandle())
        return;
    const auto id = xcb_window_t(window.winId());
    const std::unique_ptr<xcb_get_window_attributes_reply_t, FreeReply> attributes(
        xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, id), nullptr));
    if (!attributes)
        return;
    const xcb_visualtype_t* visual = VisualType(connection, attributes->visual);
    // Only these classes split a pixel into colour masks; in the others it is an index or a grey
    // level.
    if (!visual || (visual->_class != XCB_VISUAL_CLASS_TRUE_COLOR && visual->_class != XCB_VISUAL_CLASS_DIRECT_COLOR))
        return;
    const QColor rgb = colour.toRgb();
    std::uint32_t pixel = Channel(rgb.red(), visual->red_mask) | Channel(rgb.green(), visual->green_mask)
                        | Channel(rgb.blue(), visual->blue_mask);
    // A visual with an alpha channel (its bits outside the colour masks) gets it opaque.
    const std::uint32_t colourBits = visual->red_mask | visual->green_mask | visual->blue_mask;
    {
        const std::unique_ptr<xcb_get_geometry_reply_t, FreeReply> geometry(
            xcb_get_geometry_reply(connection, xcb_get_geometry(connection, id), nullptr));
        // With three 8-bit masks in the low 24 bits, this sets the top byte to 0xFF.
        if (geometry && geometry->depth == 32)
            pixel |= ~colourBits;
    }
    xcb_change_window_attributes(connection, id, XCB_CW_BACK_PIXEL, &pixel);
    // The request has no reply to wait for, so it could sit in xcb's buffer until something else
    // flushed it.
    xcb_flush(connection);
}
