#include "app/frame_extents.h"

#include "app/x11_connection.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QThread>
#include <QWidget>
#include <QWindow>
#include <QtMath>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// Window managers answer at once (openbox within a few milliseconds); the wait
// only runs out when one claims the request and ignores it.
constexpr qint64 kPatienceMs = 500;

// Only an atom some client has made already: one nobody made is known to no
// window manager either.
xcb_atom_t ExistingAtom(xcb_connection_t* connection, const char* name)
{
    const XcbReply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 1, static_cast<uint16_t>(std::strlen(name)), name), nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// The 32-bit values of a property of the given type; empty when it is missing.
std::vector<uint32_t> PropertyValues(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property,
                                     xcb_atom_t type, uint32_t count)
{
    const XcbReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, property, type, 0, count), nullptr));
    if (!reply || reply->format != 32 || reply->type != type)
        return {};
    const auto* values = static_cast<const uint32_t*>(xcb_get_property_value(reply.get()));
    return {values, values + xcb_get_property_value_length(reply.get()) / 4};
}

xcb_window_t RootOf(xcb_connection_t* connection, xcb_window_t window)
{
    const XcbReply<xcb_query_tree_reply_t> reply(
        xcb_query_tree_reply(connection, xcb_query_tree(connection, window), nullptr));
    return reply ? reply->root : xcb_window_t(XCB_WINDOW_NONE);
}

std::optional<QMargins> ReadFrameExtents(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t extents)
{
    const std::vector<uint32_t> sides = PropertyValues(connection, window, extents, XCB_ATOM_CARDINAL, 4);
    if (sides.size() != 4)
        return std::nullopt;
    // Left, right, top, bottom.
    return QMargins(int(sides[0]), int(sides[2]), int(sides[1]), int(sides[3]));
}

// Asks the window manager for the frame it is going to put around window, a
// native window not mapped yet. The property its answer comes in, or none when
// no window manager answers such requests.
xcb_atom_t SendFrameExtentsRequest(xcb_connection_t* connection, xcb_window_t window)
{
    const xcb_atom_t supported = ExistingAtom(connection, "_NET_SUPPORTED");
    const xcb_atom_t request = ExistingAtom(connection, "_NET_REQUEST_FRAME_EXTENTS");
    const xcb_atom_t extents = ExistingAtom(connection, "_NET_FRAME_EXTENTS");
    const xcb_window_t root = RootOf(connection, window);
    if (supported == XCB_ATOM_NONE || request == XCB_ATOM_NONE || extents == XCB_ATOM_NONE || root == XCB_WINDOW_NONE)
        return XCB_ATOM_NONE;
    const std::vector<uint32_t> features = PropertyValues(connection, root, supported, XCB_ATOM_ATOM, 4096);
    if (std::find(features.begin(), features.end(), request) == features.end())
        return XCB_ATOM_NONE;

    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = request;
    xcb_send_event(connection, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(connection);
    return extents;
}

// The answer is a property of the window. Qt's event thread takes the
// notification of it, so look at the property itself until it is there; a
// window manager answers within a millisecond or so, and the window waits on it.
std::optional<QMargins> WaitForFrameExtents(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t extents)
{
    QElapsedTimer waited;
    waited.start();
    do {
        if (std::optional<QMargins> frame = ReadFrameExtents(connection, window, extents))
            return frame;
        QThread::usleep(250);
    } while (waited.elapsed() < kPatienceMs);
    return std::nullopt;
}

}  // namespace

FrameExtentsQuestion::FrameExtentsQuestion(QWidget& window) : window_(window)
{
    if (xcb_connection_t* connection = X11Connection())
        answer_ = SendFrameExtentsRequest(connection, xcb_window_t(window.winId()));
}

QMargins FrameExtentsQuestion::Frame() const
{
    xcb_connection_t* connection = X11Connection();
    std::optional<QMargins> asked;
    if (connection && answer_ != XCB_ATOM_NONE)
        asked = WaitForFrameExtents(connection, xcb_window_t(window_.winId()), answer_);
    if (asked) {
        // X11 pixels to the widget's own on a scaled screen, rounding the sums so
        // that the outer size comes out right wherever it can.
        const qreal scale = window_.devicePixelRatioF();
        const int left = qRound(asked->left() / scale);
        const int top = qRound(asked->top() / scale);
        return {left, top, qRound((asked->left() + asked->right()) / scale) - left,
                qRound((asked->top() + asked->bottom()) / scale) - top};
    }
    return window_.windowHandle() ? window_.windowHandle()->frameMargins() : QMargins();
}
