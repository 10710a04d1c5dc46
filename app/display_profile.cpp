/*
 * Keeps the colour profile that the X root window publishes for the window's screen. The
 * constructor finds the root window and the property's atom, asks for property events, reads the
 * property once and then installs the object as a native event filter. Each later event for that
 * window and atom reads the property again, and Changed is emitted only when the profile's key
 * differs. Without an X connection, a screen or an atom the constructor stops early, leaving no
 * profile and no filter.
 */
#include "app/display_profile.h"

#include "app/x11_connection.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

namespace {

xcb_atom_t Atom(xcb_connection_t* connection, const std::string& name)
{
    // The 0 has the server create the atom when no client has made it yet, so a profile published
    // for the first time later on can still be recognised.
    const XcbReply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, static_cast<uint16_t>(name.size()), name.c_str()), nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// The property's bytes; empty when it is missing, of another format, or larger
// than a profile may be.
std::vector<std::uint8_t> PropertyBytes(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property)
{
    // The request counts in units of four bytes. Anything beyond this length shows up as
    // bytes_after, and the property is then rejected whole instead of being used cut short.
    constexpr uint32_t kLongs = ColourProfile::kMaxBytes / 4;
    const XcbReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, kLongs),
        nullptr));
    if (!reply || reply->format != 8 || reply->bytes_after > 0)
        return {};
    const int length = xcb_get_property_value_length(reply.get());
    if (length <= 0)
        return {};
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(length));
    std::memcpy(bytes.data(), xcb_get_property_value(reply.get()), bytes.size());
    return bytes;
}

// Property changes of the root window reach this connection too, whatever Qt
// asked for already.
void WatchProperties(xcb_connection_t* connection, xcb_window_t root)
{
    const XcbReply<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, root), nullptr));
    if (!attributes || (attributes->your_event_mask & XCB_EVENT_MASK_PROPERTY_CHANGE))
        return;
    // Setting the mask replaces all that this connection had selected on the root window, so the
    // bits already there must be included or Qt would stop getting those events.
    const uint32_t mask = attributes->your_event_mask | XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(connection, root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(connection);
}

}  // namespace

DisplayProfile::DisplayProfile(QWidget& window) : QObject(&window), window_(window)
{
    xcb_connection_t* connection = X11Connection();
    if (!connection)
        return;
    const xcb_setup_t* setup = xcb_get_setup(connection);
    const xcb_screen_iterator_t screen = xcb_setup_roots_iterator(setup);
    if (!screen.rem)
        return;
    root_ = screen.data->root;
    const QList<QScreen*> screens = QGuiApplication::screens();
    // indexOf gives -1 for a screen not in the list, which becomes 0, the first screen. Index 1
    // leads to "_ICC_PROFILE_1".
    const qsizetype index = std::max<qsizetype>(screens.indexOf(window_.screen()), 0);
    atom_ = Atom(connection, index == 0 ? "_ICC_PROFILE" : "_ICC_PROFILE_" + std::to_string(index));
    if (atom_ == XCB_ATOM_NONE)
        return;
    // Events are asked for before the first read, so a change made in between is not missed.
    WatchProperties(connection, root_);
    Read();
    qApp->installNativeEventFilter(this);
}

DisplayProfile::~DisplayProfile()
{
    if (qApp)
        qApp->removeNativeEventFilter(this);
}

// Out of memory, the profile stays as it was. Never throws: it runs inside Qt's
// event handling.
void DisplayProfile::Read()
{
    std::shared_ptr<const ColourProfile> profile;
    try {
        if (xcb_connection_t* connection = X11Connection()) {
            std::vector<std::uint8_t> bytes = PropertyBytes(connection, root_, atom_);
            if (!bytes.empty())
                profile = ColourProfile::FromIcc(std::move(bytes));
        }
    } catch (const std::bad_alloc&) {
        return;
    }
    if (profile && (profile->Model() != ColourModel::Rgb || profile->IsSrgb()))
        profile.reset();
    profile_ = std::move(profile);
}

bool DisplayProfile::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // The top bit only marks events sent by another client, so it is masked off before comparing.
    if ((event->response_type & 0x7F) != XCB_PROPERTY_NOTIFY)
        return false;
    const auto* change = static_cast<const xcb_property_notify_event_t*>(message);
    if (change->window != root_ || change->atom != atom_)
        return false;
    // Read makes a new object each time, so keys are compared and not pointers.
    const std::string before = profile_ ? profile_->Key() : std::string();
    Read();
    if ((profile_ ? profile_->Key() : std::string()) != before)
        emit Changed();
    // False even for a handled event, so that Qt and other filters see it too.
    return false;
}
