// Writes small JPEG files of every kind the decoder handles into the folder named
// on the command line: the fuzzers' generated seeds. Small, so each run is fast.
#include "tests/support/exif_fixtures.h"
#include "tests/support/icc_fixtures.h"
#include "tests/support/jpeg_fixtures.h"

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];
    const std::vector<std::pair<const char*, JpegRecipe>> seeds{
        {"baseline", {32, 24}},
        {"partial-blocks", {37, 23}},
        {"one-pixel", {1, 1}},
        {"progressive", {32, 24, JpegColors::Rgb, true}},
        {"progressive-12-scans", {32, 24, JpegColors::Rgb, true, 12}},
        {"restart-markers", {48, 32, JpegColors::Rgb, false, 0, 2}},
        {"grayscale", {29, 17, JpegColors::Grayscale}},
        {"progressive-grayscale", {29, 17, JpegColors::Grayscale, true}},
        {"adobe-cmyk", {16, 16, JpegColors::AdobeCmyk}},
        {"adobe-ycck", {16, 16, JpegColors::AdobeYcck}},
        {"plain-cmyk", {16, 16, JpegColors::PlainCmyk}},
        {"low-quality", {40, 30, JpegColors::Rgb, false, 0, 0, 5}},
    };
    for (const auto& [name, recipe] : seeds)
        WriteFileBytes(folder + "/" + name + ".jpg", MakeJpeg(recipe));
    // Camera EXIF (an orientation, and Adobe RGB in both byte orders) and embedded
    // profiles, so the readers of each start from a valid one.
    const std::vector<std::pair<const char*, JpegRecipe>> tagged{
        {"exif-orientation-6", {.width = 32, .height = 24, .app1 = ExifApp1({.orientation = 6, .entriesBefore = 2})}},
        {"exif-adobe-rgb-intel", {.width = 32, .height = 24, .app1 = ExifApp1({.adobeRgb = true})}},
        {"exif-adobe-rgb-motorola",
         {.width = 32, .height = 24, .app1 = ExifApp1({.order = ByteOrder::Motorola, .adobeRgb = true})}},
        {"icc-matrix", {.width = 32, .height = 24, .icc = icc_fixtures::SwappedRedGreen()}},
        {"icc-gray", {.width = 29, .height = 17, .colors = JpegColors::Grayscale, .icc = icc_fixtures::Gray22()}},
        {"icc-cmyk",
         {.width = 16, .height = 16, .colors = JpegColors::AdobeCmyk, .icc = icc_fixtures::CmykTable()}},
    };
    for (const auto& [name, recipe] : tagged)
        WriteFileBytes(folder + "/" + name + ".jpg", MakeJpeg(recipe));
    // A camera's shot in both byte orders, its text and fractions past the IFDs,
    // for the picture information's reader.
    for (const ByteOrder order : {ByteOrder::Intel, ByteOrder::Motorola}) {
        const JpegRecipe recipe{.width = 24, .height = 16, .app1 = CameraExifApp1(ACameraShot(order)).app1};
        WriteFileBytes(folder + "/exif-camera-" + (order == ByteOrder::Intel ? "intel" : "motorola") + ".jpg",
                       MakeJpeg(recipe));
    }
    const JpegRecipe arithmetic{.width = 24, .height = 16, .arithmetic = true};
    WriteFileBytes(folder + "/arithmetic.jpg", MakeJpeg(arithmetic));
    // Small files declaring the largest pictures, their data ending in the first
    // scan: cut there, cut and closed by an end marker.
    const std::vector<std::pair<const char*, JpegRecipe>> huge{
        {"huge-baseline", {32, 24}},
        {"huge-restarts", {48, 32, JpegColors::Rgb, false, 0, 3}},
        {"huge-grayscale", {29, 17, JpegColors::Grayscale}},
        {"huge-progressive", {32, 24, JpegColors::Rgb, true}},
    };
    for (const auto& [name, recipe] : huge) {
        const Bytes declared = WithDeclaredSize(MakeJpeg(recipe), 65500, 65500);
        const std::size_t scan = ScanDataOffset(declared);
        Bytes cut = Truncated(declared, scan + 16);
        WriteFileBytes(folder + "/" + name + "-cut.jpg", cut);
        cut.insert(cut.end(), {0xFF, 0xD9});
        WriteFileBytes(folder + "/" + name + "-ended.jpg", cut);
    }
    return 0;
}
