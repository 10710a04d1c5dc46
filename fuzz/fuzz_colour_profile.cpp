// Arbitrary bytes read as an ICC profile and, when usable, converted to sRGB and (an
// RGB one) from it, with pixels of every level put through. Beyond crashes and leaks,
// the conversion's paths are checked against each other: a row (the vector path
// where the processor has one) equals each pixel converted alone (the scalar one) and
// the same colours as table entries (alpha kept); inverted ink equals plain ink
// inverted first.
#include "platform/colour/colour_conversion.h"
#include "platform/colour/colour_profile.h"

#include <cstdint>
#include <vector>

namespace {

void Require(bool promise)
{
    if (!promise)
        __builtin_trap();
}

// More than 256 pixels: every level on each channel, an odd tail past the vector
// width, and more than one of the CMYK conversion's runs.
constexpr std::size_t kPixels = 300;
// Kept by a table's conversion.
constexpr std::uint32_t kAlpha = 0x80000000u;

void CheckRgb(const ColourConversion& conversion)
{
    std::vector<std::uint8_t> row(kPixels * 3);
    std::vector<std::uint32_t> table(kPixels);
    for (std::size_t i = 0; i < kPixels; ++i) {
        const auto r = static_cast<std::uint8_t>(i), g = static_cast<std::uint8_t>(255 - i),
                   b = static_cast<std::uint8_t>(i * 37);
        row[i * 3] = r;
        row[i * 3 + 1] = g;
        row[i * 3 + 2] = b;
        table[i] = kAlpha | std::uint32_t{r} << 16 | std::uint32_t{g} << 8 | b;
    }
    std::vector<std::uint8_t> alone = row;
    conversion.ConvertRgb(row.data(), kPixels);
    conversion.ConvertTable(table.data(), kPixels);
    for (std::size_t i = 0; i < kPixels; ++i) {
        std::uint8_t* pixel = &alone[i * 3];
        conversion.ConvertRgb(pixel, 1);
        Require(pixel[0] == row[i * 3] && pixel[1] == row[i * 3 + 1] && pixel[2] == row[i * 3 + 2]);
        Require(table[i] == (kAlpha | std::uint32_t{pixel[0]} << 16 | std::uint32_t{pixel[1]} << 8 | pixel[2]));
    }
}

void CheckGray(const ColourConversion& conversion)
{
    std::vector<std::uint32_t> table(256);
    for (std::uint32_t level = 0; level < 256; ++level)
        table[level] = level << 24 | level * 0x010101u;
    conversion.ConvertTable(table.data(), table.size());
    for (std::uint32_t level = 0; level < 256; ++level)
        Require(table[level] >> 24 == level);
}

void CheckCmyk(const ColourConversion& conversion)
{
    std::vector<std::uint8_t> ink(kPixels * 4), inverted(kPixels * 4);
    for (std::size_t i = 0; i < ink.size(); ++i) {
        ink[i] = static_cast<std::uint8_t>(i * 7 + i / 4);
        inverted[i] = static_cast<std::uint8_t>(~ink[i]);
    }
    std::vector<std::uint8_t> plainRgb(kPixels * 3), invertedRgb(kPixels * 3);
    conversion.ConvertCmyk(ink.data(), plainRgb.data(), kPixels, false);
    conversion.ConvertCmyk(inverted.data(), invertedRgb.data(), kPixels, true);
    Require(plainRgb == invertedRgb);
}

void Check(const std::shared_ptr<const ColourConversion>& conversion, ColourModel source)
{
    if (!conversion)
        return;
    switch (source) {
    case ColourModel::Rgb: CheckRgb(*conversion); break;
    case ColourModel::Gray: CheckGray(*conversion); break;
    case ColourModel::Cmyk: CheckCmyk(*conversion); break;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto profile = ColourProfile::FromIcc({data, data + size});
    if (!profile)
        return 0;
    Require(profile->Bytes().size() == size && !profile->Key().empty());
    const auto srgb = ColourProfile::Srgb();
    Require(srgb != nullptr);
    Check(ColourConversion::Between(*profile, *srgb), profile->Model());
    if (profile->Model() == ColourModel::Rgb)
        Check(ColourConversion::Between(*srgb, *profile), ColourModel::Rgb);
    return 0;
}
