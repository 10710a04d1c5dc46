#pragma once
// A picture's colours converted to a display's, as their ICC profiles say. LittleCMS
// reads the profiles and builds each transform once; applying it to rows is our own
// code (the profiles' matrix and curves when both have them, else a lookup table
// sampled from LittleCMS), fast enough to run where the rows are made. Toolkit-free; immutable once built, so any thread may apply it.
#include "platform/colour/colour_profile.h"

#include <cstddef>
#include <cstdint>
#include <memory>

class ColourConversion {
public:
    virtual ~ColourConversion() = default;

    // The conversion from `source` to `display`, made on the calling thread (never
    // the window's: it costs up to a few tens of milliseconds) and kept for the next
    // picture of the same pair. nullptr when it would change nothing (sRGB, or the
    // same profile, on both sides) or LittleCMS cannot build it: the picture then
    // keeps its plain pixels.
    static std::shared_ptr<const ColourConversion> Between(const ColourProfile& source, const ColourProfile& display);

    // RGB pixels (3 bytes each) in place; for an RGB source.
    virtual void ConvertRgb(std::uint8_t* pixels, std::size_t count) const = 0;
    // CMYK pixels (4 bytes each, stored inverted as Adobe's programs do when
    // `inverted`) into RGB ones (3 bytes each); for a CMYK source.
    virtual void ConvertCmyk(const std::uint8_t* cmyk, std::uint8_t* rgb, std::size_t count, bool inverted) const = 0;
    // A colour table's entries in place (0xAARRGGBB, alpha kept); for an RGB source, or
    // a gray one whose table holds grays.
    virtual void ConvertTable(std::uint32_t* colours, std::size_t count) const = 0;

    // Whether RGB pixels take the exact matrix path (both profiles matrix/TRC ones)
    // rather than a lookup table; for the tests and the benchmark.
    virtual bool UsesMatrix() const { return false; }
};
