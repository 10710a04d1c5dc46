#pragma once
// The limit a display is measured against: libjpeg-turbo alone decoding bytes
// already in memory into an output buffer that is mapped and touched once for
// good, with the viewer's decoding settings, many rows a call.
#include <cstddef>
#include <vector>

class LimitDecoder {
public:
    // capacity: the largest output to hold, in bytes (see OutputBytes).
    explicit LimitDecoder(std::size_t capacity);

    // Full size, block smoothing on; RGB, or for a grayscale picture libjpeg's
    // 236-level quantisation. False on a libjpeg error or an output too large.
    bool Decode(const std::vector<unsigned char>& bytes, bool grayscale);
    const unsigned char* Pixels() const { return pixels_.data(); }

    // Rows padded to 4 bytes, as the viewer's bitmaps.
    static std::size_t RowBytes(int width, bool grayscale);
    static std::size_t OutputBytes(int width, int height, bool grayscale);

private:
    std::vector<unsigned char> pixels_;
};
