#include "platform/colour/exif_data.h"

ExifDataPtr ReadExifData(std::span<const std::uint8_t> exif)
{
    ExifDataPtr data(exif_data_new());
    if (!data || exif.size() > UINT32_MAX)
        return nullptr;
    // Read what is there, and add or mend nothing.
    exif_data_unset_option(data.get(), EXIF_DATA_OPTION_FOLLOW_SPECIFICATION);
    exif_data_load_data(data.get(), exif.data(), static_cast<unsigned int>(exif.size()));
    return data;
}
