#pragma once
// The screen of a private X server as the screen-level benchmark sees it: the
// top-level windows a window manager lists, their pixels read through shared
// memory (MIT-SHM), and keys pressed through the XTest extension.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct ScreenRect {
    int x = 0, y = 0, width = 0, height = 0;
};

class XScreen {
public:
    explicit XScreen(const std::string& display);
    ~XScreen();
    XScreen(const XScreen&) = delete;
    XScreen& operator=(const XScreen&) = delete;

    // Empty when connected with shared memory and XTest; otherwise what is missing.
    const std::string& Problem() const { return problem_; }

    // Whether a window manager has announced itself on the root window.
    bool WindowManagerPresent();
    // The top-level windows the window manager lists (_NET_CLIENT_LIST).
    std::vector<std::uint32_t> Clients();
    // The process that owns a window (_NET_WM_PID), -1 when it does not say.
    int PidOf(std::uint32_t window);
    // The window's inside on the screen, clipped to it; none while it is not viewable.
    std::optional<ScreenRect> InsideOf(std::uint32_t window);
    // The pixels of a part of the screen, 0x00RRGGBB, `area.width` a row; null on failure.
    const std::uint32_t* Grab(const ScreenRect& area);

    void Focus(std::uint32_t window);
    // Presses the keys (X keysyms) in order and releases them in reverse.
    void PressKeys(const std::vector<std::uint32_t>& keysyms);
    void MovePointer(int x, int y);

private:
    struct Connection;
    std::unique_ptr<Connection> x_;
    std::string problem_;
};

namespace keysym {
constexpr std::uint32_t kRight = 0xff53;
constexpr std::uint32_t kPageDown = 0xff56;
constexpr std::uint32_t kControl = 0xffe3;
constexpr std::uint32_t kF = 0x0066;
}  // namespace keysym
