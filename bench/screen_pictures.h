#pragma once
// The pictures of the screen-level benchmark and how it recognises them on the
// screen. Each kind of picture comes in a few variants that differ at a glance
// (mirrored, turned over, inverted, their colours swapped), so a view of one is
// never taken for another.
#include <cstdint>
#include <string>
#include <vector>

struct PictureKind {
    std::string name;  // "24 MP progressive"
    int width = 0, height = 0;
    bool progressive = false;
};

// A part of the screen as grabbed: 0x00RRGGBB, `width` a row.
struct Frame {
    int width = 0, height = 0;
    std::vector<std::uint32_t> pixels;
    std::uint32_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

// What a picture file looks like, decoded with libjpeg as the viewer decodes it:
// its top-left corner at actual size, and the whole of it at an eighth.
struct ExpectedPicture {
    std::string path;
    int width = 0, height = 0;
    Frame corner;
    Frame eighth;
};

// Writes `count` variants of the kind as folder/00.jpg, 01.jpg..., photo-like,
// quality 90, 4:2:0, and returns what each looks like (corners up to `cornerSize`).
// Empty when a file cannot be written.
std::vector<ExpectedPicture> WritePictureVariants(const PictureKind& kind, const std::string& folder, int count,
                                                  int cornerWidth, int cornerHeight);

// Whether a frame shows the picture at actual size: its corner found near the
// frame's top left, every pixel of it that the frame shows equal.
struct Recognition {
    bool shown = false;
    std::string detail;  // what was found, for a failure message
};
Recognition ShowsAtActualSize(const Frame& frame, const ExpectedPicture& picture);

// Whether a frame shows the whole picture scaled (to fit a window): the textured
// part of the frame has the picture's proportions, and its averages over a grid of
// blocks are near the picture's, and nearer to them than to any of `others`'.
Recognition ShowsWhole(const Frame& frame, const ExpectedPicture& picture, const std::vector<ExpectedPicture>& others);
