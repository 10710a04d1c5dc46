#pragma once
// What a camera wrote of a shot in the file's EXIF data, as libexif reads it.
// Each value only when the file holds it in a usable form.
#include <cstdint>
#include <optional>
#include <span>
#include <string>

struct CameraFacts {
    struct Fraction {
        std::uint32_t numerator = 0;
        std::uint32_t denominator = 1;
    };

    std::string dateTaken;  // "YYYY:MM:DD HH:MM:SS" as EXIF writes it
    std::string make;
    std::string model;
    std::string lens;
    std::optional<Fraction> exposure;  // seconds
    std::optional<double> fNumber;
    std::optional<std::uint32_t> iso;
    std::optional<double> focalLength;  // millimetres
    std::optional<std::uint32_t> focalLength35;  // its 35 mm film equivalent
    bool location = false;  // GPS latitude and longitude are stored
};

// An APP1 EXIF segment's contents ("Exif\0\0" and the TIFF data). Any bytes: what
// cannot be read is left out. Text keeps printable ASCII only, others become "?".
CameraFacts ReadCameraFacts(std::span<const std::uint8_t> exif);
