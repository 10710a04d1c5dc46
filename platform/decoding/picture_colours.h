#pragma once
// What a JPEG picture says of its colours: its embedded ICC profile (APP2
// "ICC_PROFILE" chunks in sequence) or, without one, whether its EXIF names Adobe RGB.
// Toolkit-free.
#include <cstdint>
#include <cstdio>  // jpeglib.h needs FILE
#include <memory>
#include <vector>

#include <jpeglib.h>

class JpegDecompressor;

struct PictureColours {
    // Its embedded ICC profile, whole; none when it has none or its chunks do not add up.
    std::shared_ptr<const std::vector<std::uint8_t>> profile;
    // No profile, but its EXIF names Adobe RGB (the camera file rules' option space).
    bool adobeRgb = false;
};

// Before the header is read: keep the markers that may tell.
void KeepColourMarkers(j_decompress_ptr info);
// Once the header is read with those markers kept. A profile whose chunks do not
// add up, or larger than a profile may be, counts as none.
PictureColours ReadPictureColours(JpegDecompressor& decompressor);
// The first APP1 marker kept that holds EXIF data ("Exif\0\0" and the TIFF data); none without.
const jpeg_marker_struct* ExifMarker(const jpeg_decompress_struct& info);
