#pragma once
// The contents of an "Exif" APP1 marker carrying a camera orientation, for
// JpegRecipe::app1, built field by field in either TIFF byte order.
#include "tests/support/jpeg_fixtures.h"

#include <cstdint>
#include <string>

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

// A camera's EXIF data for a shot: each field written only when set (text not
// empty, numbers not 0). Text and fractions sit after the IFDs, in the values' area.
struct CameraExif {
    ByteOrder order = ByteOrder::Intel;
    std::string make;
    std::string model;
    std::string dateTaken;  // as EXIF writes it: "2024:06:01 14:03:22"
    std::string lens;
    std::uint32_t exposure[2] = {};  // seconds, numerator and denominator
    std::uint32_t fNumber[2] = {};
    int iso = 0;
    std::uint32_t focalLength[2] = {};  // millimetres
    int focalLength35 = 0;
    bool location = false;  // GPS latitude and longitude
};

struct CameraExifBytes {
    Bytes app1;  // the APP1 segment's contents
    std::size_t valuesAt = 0;  // where the values' area starts in app1
};
CameraExifBytes CameraExifApp1(const CameraExif& exif);

// A shot with every field set: a Canon EOS R5 with its RF24-105mm lens, 1/250 s
// at f/2.8, ISO 400, 50 mm (75 mm in 35 mm terms), with a location.
CameraExif ACameraShot(ByteOrder order = ByteOrder::Intel);
