#pragma once
// A picture object: loads one file, reports its size, and draws itself unscaled.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class FileBytes;

class QPainter;
class QRect;

// What a picture decoding in the background tells its control, on the window's
// thread.
struct GraphicEvents {
    // These pixels of the picture changed: draw them again.
    std::function<void(const QRect& pixels)> changed;
    // The decoding failed (its message); at most once per picture.
    std::function<void(const std::string& message)> failed;
    // The decoding has ended, failed or not.
    std::function<void()> ended = {};
    // A decoding has started (again, at another scale or in other colours).
    std::function<void()> started = {};
    // Work ahead of need: decode at the lowest priority.
    bool idle = false;
    // Whether a draw follows soon (the picture's window is on the screen; none:
    // always): a picture certain to decode within a frame decodes then, where a
    // thread would only delay it. Otherwise a thread gets a head start on it.
    std::function<bool()> drawnSoon = {};
};

class TGraphic {
public:
    virtual ~TGraphic() = default;
    TGraphic() = default;
    TGraphic(const TGraphic&) = delete;
    TGraphic& operator=(const TGraphic&) = delete;

    // Fails with the failure classes of platform/failures.h; a failed load leaves
    // nothing the caller keeps. Reads the file, then loads its bytes.
    virtual void LoadFromFile(const std::string& path);
    // Loads a file's bytes read already; the picture may keep them.
    virtual void LoadFromBytes(std::shared_ptr<const FileBytes> bytes) = 0;
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    // Starts making the picture drawable off the window's thread, once it is the
    // shown picture. Pictures with nothing to decode ignore it.
    virtual void StartDecoding(GraphicEvents) {}
    // Decodes at eighths/8 of the picture's size from now on (a view shows it
    // scaled down); pictures that decode nothing ignore it.
    virtual void SetDecodeScale(int /*eighths*/) {}
    // The memory the picture holds that goes with it: what a display replacing it
    // may count as free.
    virtual std::uint64_t HeldMemory() const { return 0; }
    // Draws the picture with its top-left corner at (0, 0), touching only the
    // pixels inside visible. A JPEG that was not started decodes here, at its first
    // draw, and throws its failure after drawing; the caller reports it after the
    // paint.
    virtual void Draw(QPainter& painter, const QRect& visible) = 0;
};
