#pragma once
// libexif's reading of an APP1 EXIF segment's contents ("Exif\0\0" and the TIFF
// data), as the file has it: nothing added or mended.
#include <cstdint>
#include <memory>
#include <span>

#include <libexif/exif-data.h>

struct ExifDataUnref {
    void operator()(ExifData* data) const { exif_data_unref(data); }
};
using ExifDataPtr = std::unique_ptr<ExifData, ExifDataUnref>;

// Whatever libexif could read of the bytes; null only when it could not start.
ExifDataPtr ReadExifData(std::span<const std::uint8_t> exif);
