#include "platform/colour/exif_colour_space.h"

#include <cstring>
#include <memory>

#include <libexif/exif-data.h>

namespace {

constexpr ExifShort kUncalibrated = 0xFFFF;
constexpr char kAdobeRgbIndex[] = "R03";

struct ExifDataUnref {
    void operator()(ExifData* data) const { exif_data_unref(data); }
};

}  // namespace

bool ExifSaysAdobeRgb(std::span<const std::uint8_t> exif)
{
    const std::unique_ptr<ExifData, ExifDataUnref> data(exif_data_new());
    if (!data || exif.size() > UINT32_MAX)
        return false;
    // Read what is there, and add or mend nothing.
    exif_data_unset_option(data.get(), EXIF_DATA_OPTION_FOLLOW_SPECIFICATION);
    exif_data_load_data(data.get(), exif.data(), static_cast<unsigned int>(exif.size()));
    const ExifEntry* space = exif_content_get_entry(data->ifd[EXIF_IFD_EXIF], EXIF_TAG_COLOR_SPACE);
    if (!space || space->format != EXIF_FORMAT_SHORT || space->components != 1 || space->size < 2
        || exif_get_short(space->data, exif_data_get_byte_order(data.get())) != kUncalibrated)
        return false;
    const ExifEntry* index =
        exif_content_get_entry(data->ifd[EXIF_IFD_INTEROPERABILITY], EXIF_TAG_INTEROPERABILITY_INDEX);
    return index && index->format == EXIF_FORMAT_ASCII && index->size >= 3
        && std::memcmp(index->data, kAdobeRgbIndex, 3) == 0;
}
