#pragma once
// How a decoding brings the rows libjpeg makes into the display's colours. Chosen
// on the decoding's thread: building a conversion costs up to a few tens of
// milliseconds the first time a pair of profiles meets.
#include "platform/colour/colour_conversion.h"
#include "platform/decoding/bitmap_memory.h"
#include "platform/decoding/decode_settings.h"

#include <memory>

struct RowColours {
    // RGB rows, a colour table, or what our own CMYK conversion made; none when the
    // plain pixels are already the display's.
    std::shared_ptr<const ColourConversion> rgb;
    // CMYK pixels through the picture's own CMYK profile.
    std::shared_ptr<const ColourConversion> cmyk;
};

// For the colour space libjpeg puts out (RGB, grayscale or CMYK). A profile that is
// broken or does not fit the picture's colour space counts as none.
RowColours ChooseRowColours(const DecodeSettings& settings, J_COLOR_SPACE output);

// Whether a decoding with these settings may have colours to convert: known on any
// thread without building anything.
bool MayConvertColours(const DecodeSettings& settings);

// Where the bitmap of a decoding with these settings starts its rows: off a
// boundary where RGB rows may have their colours converted.
RowStart BitmapRowStart(const DecodeSettings& settings);
