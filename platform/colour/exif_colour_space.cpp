/*
 * Decides whether a picture's EXIF marks it as Adobe RGB: ReadExifData parses the bytes, then both
 * the colour space tag and the interoperability index must match, and a missing or oddly typed
 * entry counts as no.
 */
#include "platform/colour/exif_colour_space.h"

#include "platform/colour/exif_data.h"

#include <cstring>

namespace {

constexpr ExifShort kUncalibrated = 0xFFFF;
constexpr char kAdobeRgbIndex[] = "R03";

}  // namespace

bool ExifSaysAdobeRgb(std::span<const std::uint8_t> exif)
{
    const ExifDataPtr data = ReadExifData(exif);
    if (!data)
        return false;
    const ExifEntry* space = exif_content_get_entry(data->ifd[EXIF_IFD_EXIF], EXIF_TAG_COLOR_SPACE);
    // exif_get_short reads two bytes, so type and size are checked first.
    if (!space || space->format != EXIF_FORMAT_SHORT || space->components != 1 || space->size < 2
        || exif_get_short(space->data, exif_data_get_byte_order(data.get())) != kUncalibrated)
        return false;
    const ExifEntry* index =
        exif_content_get_entry(data->ifd[EXIF_IFD_INTEROPERABILITY], EXIF_TAG_INTEROPERABILITY_INDEX);
    return index && index->format == EXIF_FORMAT_ASCII && index->size >= 3
        && std::memcmp(index->data, kAdobeRgbIndex, 3) == 0;
}
