#pragma once
// The program's own X connection, through Qt, and xcb's replies freed on every path.
#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

struct FreeReply {
    void operator()(void* reply) const { std::free(reply); }
};
template <class Reply>
using XcbReply = std::unique_ptr<Reply, FreeReply>;

// None on any other platform than X11 (the offscreen one of the tests, Wayland).
xcb_connection_t* X11Connection();
