/*
 * Starts an Xvfb child process, learns its display number through a pipe, and listens on a display
 * for windows being mapped. The two classes share no state: a MapWatcher is built from a display
 * string such as the one PrivateXServer holds. The watcher calls libxcb through pointers that stay
 * null when the library or a function is not found, so IsConnected must be true before Forget or
 * WaitForMapped is called.
 */
#include "x_display.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

extern char** environ;

namespace {

constexpr int kServerStartSeconds = 20;

// Never negative, because poll takes a negative timeout as no limit. Fractions are cut, so 0.9 ms
// left counts as 0 and the callers give up.
int MillisecondsUntil(std::chrono::steady_clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

// The display number Xvfb writes once it accepts clients.
std::string ReadDisplayNumber(int fd)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kServerStartSeconds);
    std::string number;
    for (;;) {
        pollfd ready{fd, POLLIN, 0};
        const int waiting = MillisecondsUntil(deadline);
        if (waiting == 0 || poll(&ready, 1, waiting) <= 0)
            return {};
        char c;
        const ssize_t got = read(fd, &c, 1);
        // End of file means the server went away before finishing its line; the caller gets an
        // empty number, as on a timeout.
        if (got <= 0)
            return {};
        if (c == '\n')
            return number;
        number += c;
    }
}

}  // namespace

PrivateXServer::PrivateXServer()
{
    int ready[2];
    if (pipe(ready) != 0)
        return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Of the pipe, the child keeps the write end, under the descriptor number passed after
    // -displayfd.
    posix_spawn_file_actions_addclose(&actions, ready[0]);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::string program = "Xvfb", displayFd = "-displayfd", fd = std::to_string(ready[1]), screenFlag = "-screen",
                screen = "0", geometry = "1280x1024x24", listenFlag = "-nolisten", tcp = "tcp";
    char* argv[] = {program.data(), displayFd.data(), fd.data(), screenFlag.data(), screen.data(),
                    geometry.data(), listenFlag.data(), tcp.data(), nullptr};
    const int spawned = posix_spawnp(&server_, "Xvfb", &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    // With this copy left open, a server that dies early would give no end of file, and the read
    // would last the full 20 seconds.
    close(ready[1]);
    if (spawned != 0) {
        // A failed spawn leaves the pid unspecified; -1 keeps the destructor from signalling it.
        server_ = -1;
        close(ready[0]);
        return;
    }
    const std::string number = ReadDisplayNumber(ready[0]);
    close(ready[0]);
    // Without a number IsRunning is false, yet server_ stays set, so the destructor still stops
    // the child.
    if (!number.empty())
        display_ = ":" + number;
}

PrivateXServer::~PrivateXServer()
{
    // kill with 0 or -1 would reach a whole group of processes.
    if (server_ <= 0)
        return;
    kill(server_, SIGTERM);
    while (waitpid(server_, nullptr, 0) < 0 && errno == EINTR) {
    }
}

struct MapWatcher::Xcb {
    void* library = nullptr;
    decltype(&xcb_connect) connect = nullptr;
    decltype(&xcb_connection_has_error) hasError = nullptr;
    decltype(&xcb_get_setup) setup = nullptr;
    decltype(&xcb_setup_roots_iterator) roots = nullptr;
    decltype(&xcb_change_window_attributes) changeAttributes = nullptr;
    decltype(&xcb_flush) flush = nullptr;
    decltype(&xcb_get_file_descriptor) fileDescriptor = nullptr;
    decltype(&xcb_poll_for_event) pollForEvent = nullptr;
    decltype(&xcb_get_property) getProperty = nullptr;
    decltype(&xcb_get_property_reply) propertyReply = nullptr;
    decltype(&xcb_get_property_value) propertyValue = nullptr;
    decltype(&xcb_get_property_value_length) propertyLength = nullptr;
    decltype(&xcb_disconnect) disconnect = nullptr;
    xcb_connection_t* connection = nullptr;
    xcb_window_t root = 0;

    template <typename Function>
    bool Load(Function& function, const char* name)
    {
        function = reinterpret_cast<Function>(dlsym(library, name));
        return function != nullptr;
    }

    bool LoadAll()
    {
        library = dlopen("libxcb.so.1", RTLD_NOW | RTLD_LOCAL);
        return library && Load(connect, "xcb_connect") && Load(hasError, "xcb_connection_has_error")
            && Load(setup, "xcb_get_setup") && Load(roots, "xcb_setup_roots_iterator")
            && Load(changeAttributes, "xcb_change_window_attributes") && Load(flush, "xcb_flush")
            && Load(fileDescriptor, "xcb_get_file_descriptor") && Load(pollForEvent, "xcb_poll_for_event")
            && Load(getProperty, "xcb_get_property") && Load(propertyReply, "xcb_get_property_reply")
            && Load(propertyValue, "xcb_get_property_value")
            && Load(propertyLength, "xcb_get_property_value_length") && Load(disconnect, "xcb_disconnect");
    }

    // The length 256 counts 4-byte units, so at most 1024 bytes of the title are read. A window
    // already gone gives no reply and so an empty title.
    std::string TitleOf(xcb_window_t window)
    {
        const xcb_get_property_cookie_t cookie =
            getProperty(connection, 0, window, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, 0, 256);
        xcb_get_property_reply_t* reply = propertyReply(connection, cookie, nullptr);
        if (!reply)
            return {};
        const std::string title(static_cast<const char*>(propertyValue(reply)),
                                static_cast<std::size_t>(propertyLength(reply)));
        std::free(reply);
        return title;
    }

    // True when the event is a top-level window titled `title` being mapped.
    bool IsMapOf(const xcb_generic_event_t& event, const std::string& title)
    {
        // The top bit marks an event sent by a client through SendEvent; the type is in the other
        // seven.
        if ((event.response_type & 0x7F) != XCB_MAP_NOTIFY)
            return false;
        const auto& map = reinterpret_cast<const xcb_map_notify_event_t&>(event);
        // Override-redirect windows, such as menus and tooltips, are passed over. The title is
        // compared last because it costs a round trip to the server.
        return map.event == root && !map.override_redirect && TitleOf(map.window) == title;
    }
};

MapWatcher::MapWatcher(const std::string& display) : xcb_(std::make_unique<Xcb>())
{
    if (!xcb_->LoadAll())
        return;
    xcb_->connection = xcb_->connect(display.c_str(), nullptr);
    // xcb_connect gives a non-null connection even on failure, and the destructor must still
    // disconnect it.
    if (xcb_->hasError(xcb_->connection))
        return;
    xcb_->root = xcb_->roots(xcb_->setup(xcb_->connection)).data->root;
    const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_->changeAttributes(xcb_->connection, xcb_->root, XCB_CW_EVENT_MASK, &mask);
    xcb_->flush(xcb_->connection);
}

MapWatcher::~MapWatcher()
{
    // Disconnecting comes first, since its code lives in the library closed below.
    if (xcb_->connection)
        xcb_->disconnect(xcb_->connection);
    if (xcb_->library)
        dlclose(xcb_->library);
}

bool MapWatcher::IsConnected() const
{
    return xcb_->connection && !xcb_->hasError(xcb_->connection);
}

void MapWatcher::Forget()
{
    while (xcb_generic_event_t* event = xcb_->pollForEvent(xcb_->connection))
        std::free(event);
}

// Queued events are looked at before each poll: waiting for a title's reply can move events from
// the socket into xcb's queue, where poll does not see them. A map heard before the call counts
// too, unless Forget dropped it.
bool MapWatcher::WaitForMapped(const std::string& title, std::chrono::steady_clock::time_point deadline)
{
    const int fd = xcb_->fileDescriptor(xcb_->connection);
    for (;;) {
        while (xcb_generic_event_t* event = xcb_->pollForEvent(xcb_->connection)) {
            const bool mapped = xcb_->IsMapOf(*event, title);
            std::free(event);
            if (mapped)
                return true;
        }
        // A broken connection can keep the descriptor ready, so without this test the loop could
        // spin until the deadline.
        if (xcb_->hasError(xcb_->connection))
            return false;
        pollfd ready{fd, POLLIN, 0};
        const int waiting = MillisecondsUntil(deadline);
        if (waiting == 0 || poll(&ready, 1, waiting) < 0)
            return false;
    }
}
