#pragma once
// The contents of an "Exif" APP1 marker carrying a camera orientation, for
// JpegRecipe::app1, built field by field in either TIFF byte order.
#include "tests/support/jpeg_fixtures.h"

enum class ByteOrder { Intel, Motorola };

struct ExifRecipe {
    int orientation = 1;
    ByteOrder order = ByteOrder::Intel;
    int entriesBefore = 0;  // other IFD0 entries ahead of the orientation's
    // Colour space "uncalibrated" with the interoperability index "R03": Adobe RGB
    // as cameras mark it.
    bool adobeRgb = false;
};

Bytes ExifApp1(const ExifRecipe& recipe);

// Offset in ExifApp1's bytes of the orientation entry (its tag's first byte).
std::size_t OrientationEntryOffset(const ExifRecipe& recipe);
