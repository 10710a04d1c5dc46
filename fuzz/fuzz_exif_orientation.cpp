// Arbitrary bytes read for the camera's orientation tag, as a whole file and as
// the contents of one APP1 marker behind a start-of-image marker, and for the colour
// space (libexif) as the segment's contents, bare and behind its "Exif" header. Any
// read outside the bytes is a crash (the sanitizers), and so is an orientation
// outside 1..8.
#include "platform/colour/exif_colour_space.h"
#include "platform/picture/exif_orientation.h"

#include <cstdint>
#include <span>
#include <vector>

namespace {

void Require(bool promise)
{
    if (!promise)
        __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const int whole = ExifOrientation({data, size});
    Require(whole >= 1 && whole <= 8);
    ExifSaysAdobeRgb({data, size});

    if (size > 0xFFFD)
        return 0;
    // Behind a real marker, so the fuzzer reaches the TIFF reading at once.
    std::vector<unsigned char> file = {0xFF, 0xD8, 0xFF, 0xE1, static_cast<unsigned char>((size + 8) >> 8),
                                       static_cast<unsigned char>(size + 8), 'E', 'x', 'i', 'f', 0, 0};
    file.insert(file.end(), data, data + size);
    const int inMarker = ExifOrientation(file);
    Require(inMarker >= 1 && inMarker <= 8);
    // The segment's contents start at its "Exif" header.
    ExifSaysAdobeRgb(std::span(file).subspan(6));
    return 0;
}
