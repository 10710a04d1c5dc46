#pragma once
// The colour space a camera file's EXIF names, for a picture without an ICC profile.
#include <cstdint>
#include <span>

// An APP1 EXIF segment's contents ("Exif\0\0" and the TIFF data) saying Adobe RGB
// the way the camera file rules have it: colour space "uncalibrated" and the
// interoperability index "R03". Any bytes; false where they do not say so.
bool ExifSaysAdobeRgb(std::span<const std::uint8_t> exif);
