/*
 * Reads the screen and the window manager's properties from an X server and sends it made-up
 * input. The constructor connects, checks the extensions, shares one memory segment with the
 * server and copies the keyboard table; it stops at the first failure with the reason in problem_,
 * so the other methods need an empty Problem() first. Window ids from Clients go to PidOf,
 * InsideOf and Focus, and the rectangle from InsideOf goes to Grab.
 */
#include "x_screen.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <xcb/shm.h>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

namespace {

// Replies and errors from xcb are malloc'd and belong to the caller, so they are released with
// free, not delete.
struct FreeReply {
    void operator()(void* reply) const { std::free(reply); }
};
template <class Reply>
using XcbReply = std::unique_ptr<Reply, FreeReply>;

}  // namespace

struct XScreen::Connection {
    xcb_connection_t* connection = nullptr;
    xcb_window_t root = 0;
    int width = 0, height = 0;
    int shmId = -1;
    void* shmAddress = nullptr;
    xcb_shm_seg_t segment = 0;
    std::vector<std::uint32_t> pixels;  // the last grab, packed
    // One flat table: keysymsPerKeycode entries for each keycode, starting at firstKeycode.
    std::vector<xcb_keysym_t> keysyms;
    xcb_keycode_t firstKeycode = 0;
    int keysymsPerKeycode = 0;

    xcb_atom_t Atom(const char* name)
    {
        const XcbReply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr));
        return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    }

    // The 32-bit values of a property (windows, cardinals).
    std::vector<std::uint32_t> Values(xcb_window_t window, const char* name, xcb_atom_t type)
    {
        // The length 4096 counts 32-bit units, so a longer property is cut after 4096 values.
        const XcbReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
            connection, xcb_get_property(connection, 0, window, Atom(name), type, 0, 4096), nullptr));
        // A property that is not set comes back with format 0, and so as an empty list.
        if (!reply || reply->format != 32)
            return {};
        const auto* values = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
        // The length is in bytes: 12 bytes are 3 values.
        return {values, values + xcb_get_property_value_length(reply.get()) / 4};
    }

    // Turns a table index back into its keycode: with first keycode 8 and 7 keysyms per keycode,
    // index 100 gives 8 + 100 / 7 = 22. Any column matches, shifted ones included, and the
    // modifier is not reported. 0, which is no valid keycode, means not found.
    xcb_keycode_t KeycodeOf(std::uint32_t keysym) const
    {
        for (std::size_t i = 0; i < keysyms.size(); ++i)
            if (keysyms[i] == keysym)
                return static_cast<xcb_keycode_t>(firstKeycode + i / static_cast<std::size_t>(keysymsPerKeycode));
        return 0;
    }
};

XScreen::XScreen(const std::string& display) : x_(std::make_unique<Connection>())
{
    x_->connection = xcb_connect(display.c_str(), nullptr);
    if (xcb_connection_has_error(x_->connection)) {
        problem_ = "cannot connect to the X server " + display;
        return;
    }
    const xcb_setup_t* setup = xcb_get_setup(x_->connection);
    const xcb_screen_t* screen = xcb_setup_roots_iterator(setup).data;
    x_->root = screen->root;
    x_->width = screen->width_in_pixels;
    x_->height = screen->height_in_pixels;
    // The version queries serve as tests for the extensions: a missing one gives no reply.
    const XcbReply<xcb_shm_query_version_reply_t> shm(
        xcb_shm_query_version_reply(x_->connection, xcb_shm_query_version(x_->connection), nullptr));
    const XcbReply<xcb_test_get_version_reply_t> xtest(
        xcb_test_get_version_reply(x_->connection, xcb_test_get_version(x_->connection, 2, 2), nullptr));
    if (!shm || !xtest) {
        problem_ = "the X server lacks the MIT-SHM or XTEST extension";
        return;
    }
    // Room for the whole screen at 4 bytes a pixel, so any area within it fits: 1280 x 1024 takes
    // 5,242,880 bytes.
    const std::size_t bytes = static_cast<std::size_t>(x_->width) * x_->height * 4;
    x_->shmId = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    x_->shmAddress = x_->shmId < 0 ? nullptr : shmat(x_->shmId, nullptr, SHM_RDONLY);
    // shmat reports failure as -1, not null; turned into null, it also keeps the destructor from
    // detaching it.
    if (x_->shmAddress == reinterpret_cast<void*>(-1))
        x_->shmAddress = nullptr;
    if (!x_->shmAddress) {
        problem_ = "cannot make a shared memory segment for the screen";
        return;
    }
    x_->segment = xcb_generate_id(x_->connection);
    // Waits for the server's answer, so its attach is finished before the segment is marked for
    // removal. A non-null result is the error. The final 0 lets the server write to the segment,
    // which is read-only on this side.
    const XcbReply<xcb_generic_error_t> attached(xcb_request_check(
        x_->connection, xcb_shm_attach_checked(x_->connection, x_->segment, static_cast<std::uint32_t>(x_->shmId), 0)));
    shmctl(x_->shmId, IPC_RMID, nullptr);  // goes away with the last user, whatever happens to this program
    if (attached) {
        problem_ = "the X server cannot attach the shared memory segment";
        return;
    }
    const xcb_keycode_t last = setup->max_keycode;
    x_->firstKeycode = setup->min_keycode;
    // Both ends count, hence the + 1: keycodes 8 to 255 are 248.
    const XcbReply<xcb_get_keyboard_mapping_reply_t> mapping(xcb_get_keyboard_mapping_reply(
        x_->connection,
        xcb_get_keyboard_mapping(x_->connection, x_->firstKeycode, static_cast<std::uint8_t>(last - x_->firstKeycode + 1)),
        nullptr));
    if (mapping) {
        x_->keysymsPerKeycode = mapping->keysyms_per_keycode;
        const xcb_keysym_t* keysyms = xcb_get_keyboard_mapping_keysyms(mapping.get());
        x_->keysyms.assign(keysyms, keysyms + xcb_get_keyboard_mapping_keysyms_length(mapping.get()));
    }
}

XScreen::~XScreen()
{
    if (x_->shmAddress)
        shmdt(x_->shmAddress);
    if (x_->connection)
        xcb_disconnect(x_->connection);
}

bool XScreen::WindowManagerPresent()
{
    return !x_->Values(x_->root, "_NET_SUPPORTING_WM_CHECK", XCB_ATOM_WINDOW).empty();
}

std::vector<std::uint32_t> XScreen::Clients()
{
    return x_->Values(x_->root, "_NET_CLIENT_LIST", XCB_ATOM_WINDOW);
}

int XScreen::PidOf(std::uint32_t window)
{
    const std::vector<std::uint32_t> pid = x_->Values(window, "_NET_WM_PID", XCB_ATOM_CARDINAL);
    return pid.empty() ? -1 : static_cast<int>(pid.front());
}

std::optional<ScreenRect> XScreen::InsideOf(std::uint32_t window)
{
    // All three requests go out before the first reply is awaited, so they share one round trip.
    xcb_connection_t* c = x_->connection;
    const auto attributesCookie = xcb_get_window_attributes(c, window);
    const auto geometryCookie = xcb_get_geometry(c, window);
    const auto placeCookie = xcb_translate_coordinates(c, window, x_->root, 0, 0);
    const XcbReply<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(c, attributesCookie, nullptr));
    const XcbReply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(c, geometryCookie, nullptr));
    const XcbReply<xcb_translate_coordinates_reply_t> place(xcb_translate_coordinates_reply(c, placeCookie, nullptr));
    // A window destroyed in the meantime gives null replies and counts as not viewable.
    if (!attributes || !geometry || !place || attributes->map_state != XCB_MAP_STATE_VIEWABLE)
        return std::nullopt;
    // Clips to the screen: a window 300 wide at x = -10 gives left 0, right 290 and so a width of
    // 290. One wholly outside ends with right <= left or bottom <= top.
    const int left = std::max(0, static_cast<int>(place->dst_x)), top = std::max(0, static_cast<int>(place->dst_y));
    const int right = std::min(x_->width, place->dst_x + geometry->width);
    const int bottom = std::min(x_->height, place->dst_y + geometry->height);
    if (right <= left || bottom <= top)
        return std::nullopt;
    return ScreenRect{left, top, right - left, bottom - top};
}

// The area must lie within the screen, as InsideOf returns it; the server refuses others, which
// gives null. The result points into the pixels member, so the next Grab overwrites it.
const std::uint32_t* XScreen::Grab(const ScreenRect& area)
{
    // The reply arrives once the server has written the pixels, so the segment must not be read
    // before it.
    const XcbReply<xcb_shm_get_image_reply_t> image(xcb_shm_get_image_reply(
        x_->connection,
        xcb_shm_get_image(x_->connection, x_->root, static_cast<std::int16_t>(area.x), static_cast<std::int16_t>(area.y),
                          static_cast<std::uint16_t>(area.width), static_cast<std::uint16_t>(area.height), ~0u,
                          XCB_IMAGE_FORMAT_Z_PIXMAP, x_->segment, 0),
        nullptr));
    if (!image)
        return nullptr;
    // A depth-24 screen keeps 32 bits a pixel, rows packed: the segment is the picture.
    const auto* pixels = static_cast<const std::uint32_t*>(x_->shmAddress);
    x_->pixels.resize(static_cast<std::size_t>(area.width) * area.height);
    // The top byte is padding with no defined value; cleared, equal colours compare equal.
    for (std::size_t i = 0; i < x_->pixels.size(); ++i)
        x_->pixels[i] = pixels[i] & 0xFFFFFF;
    return x_->pixels.data();
}

void XScreen::Focus(std::uint32_t window)
{
    // Should the window stop being viewable, the focus falls back to the window under the pointer.
    xcb_set_input_focus(x_->connection, XCB_INPUT_FOCUS_POINTER_ROOT, window, XCB_CURRENT_TIME);
    xcb_flush(x_->connection);
}

void XScreen::PressKeys(const std::vector<std::uint32_t>& keysyms)
{
    for (const std::uint32_t keysym : keysyms)
        xcb_test_fake_input(x_->connection, XCB_KEY_PRESS, x_->KeycodeOf(keysym), XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    // For Control and F this gives Control down, F down, F up, Control up, so the modifier is held
    // throughout.
    for (auto keysym = keysyms.rbegin(); keysym != keysyms.rend(); ++keysym)
        xcb_test_fake_input(x_->connection, XCB_KEY_RELEASE, x_->KeycodeOf(*keysym), XCB_CURRENT_TIME, XCB_NONE, 0, 0,
                            0);
    xcb_flush(x_->connection);
}

void XScreen::MovePointer(int x, int y)
{
    // The detail 0 makes the position absolute on the root window; 1 would make it relative.
    xcb_test_fake_input(x_->connection, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, x_->root, static_cast<std::int16_t>(x),
                        static_cast<std::int16_t>(y), 0);
    xcb_flush(x_->connection);
}
