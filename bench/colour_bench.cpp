// Converting pictures' colours: our paths (the matrix one for matrix pairs, the lookup
// table for any; vector and scalar) against a plain LittleCMS 8-bit transform of the
// same pair, per pixel, and the cost of building a conversion for a new pair.
#include "bench_registry.h"
#include "timing.h"

#include "platform/colour/colour_conversion.h"
#include "platform/colour/colour_profile.h"
#include "platform/colour/rgb_lut.h"
#include "platform/colour/rgb_matrix.h"
#include "platform/colour/rgb_processor.h"
#include "tests/support/icc_fixtures.h"

#include <cstdio>
#include <fstream>
#include <memory>
#include <random>

namespace {

// Each pass of RunColour takes one source and display pair, opens it both as ColourProfile objects
// and as LittleCMS handles, and times every conversion path on the same synthetic buffer.
// BestNsPerPixel does the per-pixel timing and BuildMilliseconds the building, then one line is
// printed per pair. The pixel count is shared by the buffer's size, each convert call and the
// division to a per-pixel figure, so these must stay in step: 4 << 20 is 4,194,304 pixels, or
// 12,582,912 bytes at three bytes each.
constexpr std::size_t kPixels = 4 << 20;

// Profiles are held as raw ICC bytes because ColourProfile and LittleCMS each parse them
// separately, and BuildMilliseconds alters a copy.
struct Pair {
    const char* name;
    icc_fixtures::Bytes source;
    icc_fixtures::Bytes display;
};

// The "model name" line of /proc/cpuinfo, "?" when there is none.
std::string ProcessorName()
{
    std::ifstream cpuinfo("/proc/cpuinfo");
    // The first matching line wins, so a machine with many cores is named once.
    for (std::string line; std::getline(cpuinfo, line);)
        if (line.rfind("model name", 0) == 0 && line.find(':') != std::string::npos)
            return line.substr(line.find(':') + 2);
    return "?";
}

// convert works in place, so each round starts from a fresh copy of input, made outside the timed
// call. The fastest round is taken, as the one least disturbed by other load. Milliseconds times
// 1e6 gives nanoseconds: a best round of 4.194304 ms comes out as 1 ns per pixel.
double BestNsPerPixel(int rounds, const std::vector<std::uint8_t>& input, auto&& convert)
{
    std::vector<double> times;
    std::vector<std::uint8_t> pixels;
    for (int round = 0; round < rounds; ++round) {
        pixels = input;
        times.push_back(MillisecondsOf([&] { convert(pixels.data()); }));
    }
    return SpreadOf(times).min * 1e6 / kPixels;
}

// Building the pair's conversion anew each round: the same source under another
// maker's signature.
Spread BuildMilliseconds(const Pair& pair)
{
    std::vector<double> builds;
    icc_fixtures::Bytes fresh = pair.source;
    const auto display = ColourProfile::FromIcc(pair.display);
    for (int round = 0; round < 9; ++round) {
        // Byte 44 runs from 1 to 9, so no two rounds present identical profile bytes. Parsing them
        // stays outside the timing.
        fresh[44] = static_cast<std::uint8_t>(round + 1);
        const auto source = ColourProfile::FromIcc(fresh);
        builds.push_back(MillisecondsOf([&] { ColourConversion::Between(*source, *display); }));
    }
    return SpreadOf(builds);
}

int RunColour(int argc, char** argv)
{
    // Governs the conversion timings only; builds have their own nine rounds.
    const int rounds = RoundsOption(argc, argv, 5);
    std::printf("colour: %s (%s); load %s\n", ProcessorName().c_str(), HasColourAvx512() ? "AVX-512" : HasColourAvx2() ? "AVX2" : "scalar only",
                LoadAverage().c_str());
    std::vector<std::uint8_t> input(kPixels * 3);
    // The fixed seed gives every run the same input, so figures can be compared between runs.
    std::mt19937 random(1);
    for (auto& value : input)  // smooth-ish content: neighbouring pixels alike, as in photographs
        value = static_cast<std::uint8_t>((&value - input.data()) / 3 % 256 + random() % 16);

    const icc_fixtures::Bytes srgb = ColourProfile::Srgb()->Bytes(), adobe = ColourProfile::AdobeRgb()->Bytes();
    for (const Pair& pair : {Pair{"Adobe RGB to sRGB", adobe, srgb}, Pair{"ProPhoto to sRGB", icc_fixtures::ProPhoto(), srgb},
                             Pair{"Display P3 to sRGB", icc_fixtures::DisplayP3(), srgb},
                             Pair{"sRGB to Adobe RGB", srgb, adobe}, Pair{"RGB table to sRGB", icc_fixtures::RgbTable(), srgb},
                             Pair{"RGB table to Adobe", icc_fixtures::RgbTable(), adobe},
                             Pair{"RGB table to 3 curves", icc_fixtures::RgbTable(), icc_fixtures::ThreeCurves()}}) {
        const auto source = ColourProfile::FromIcc(pair.source), display = ColourProfile::FromIcc(pair.display);
        const auto conversion = source && display ? ColourConversion::Between(*source, *display) : nullptr;
        cmsHPROFILE from = cmsOpenProfileFromMem(pair.source.data(), static_cast<cmsUInt32Number>(pair.source.size()));
        cmsHPROFILE to = cmsOpenProfileFromMem(pair.display.data(), static_cast<cmsUInt32Number>(pair.display.size()));
        cmsHTRANSFORM plain = cmsCreateTransform(from, TYPE_RGB_8, to, TYPE_RGB_8, INTENT_PERCEPTUAL,
                                                 cmsFLAGS_BLACKPOINTCOMPENSATION);
        // Never timed itself: this floating-point transform is what the matrix and the table are
        // built from below.
        cmsHTRANSFORM sampler = cmsCreateTransform(from, TYPE_RGB_FLT, to, TYPE_RGB_FLT, INTENT_PERCEPTUAL,
                                                   cmsFLAGS_BLACKPOINTCOMPENSATION);
        // One pair that fails ends the whole benchmark with exit code 1. BuildMilliseconds relies
        // on this check, as it dereferences both profiles unchecked.
        if (!conversion || !plain || !sampler) {
            std::printf("%s: cannot build\n", pair.name);
            return 1;
        }
        const double lcms = BestNsPerPixel(rounds, input, [&](std::uint8_t* p) { cmsDoTransform(plain, p, p, kPixels); });
        const double ours = BestNsPerPixel(rounds, input, [&](std::uint8_t* p) { conversion->ConvertRgb(p, kPixels); });
        double scalar = 0;
        if (conversion->UsesMatrix()) {
            const auto matrix = std::make_unique<RgbMatrix>();
            BuildRgbMatrix(from, to, INTENT_PERCEPTUAL, sampler, *matrix);
            scalar = BestNsPerPixel(rounds, input, [&](std::uint8_t* p) { ApplyRgbMatrixScalar(*matrix, p, kPixels); });
        }
        // The table path on every pair, for comparison.
        RgbLut lut;
        // Node placement follows the kind of pair: FollowResponse where the conversion uses a
        // matrix, Even otherwise.
        SampleRgbLut(sampler, conversion->UsesMatrix() ? RgbLutNodes::FollowResponse : RgbLutNodes::Even, lut);
        const double table = BestNsPerPixel(rounds, input, [&](std::uint8_t* p) { ApplyRgbLut(lut, p, kPixels); });
        const double tableScalar =
            BestNsPerPixel(rounds, input, [&](std::uint8_t* p) { ApplyRgbLutScalar(lut, p, kPixels); });
        // For table pairs the scalar figure is the table's own; left at 0, it would spoil the
        // ratio printed below.
        if (!conversion->UsesMatrix())
            scalar = tableScalar;
        const Spread build = BuildMilliseconds(pair);
        // Ratios are LittleCMS time over ours, so above 1 means ours is faster: 10 ns against 2 ns
        // prints 5.0x.
        std::printf("%-21s %s path %.2f ns/px (scalar %.2f); table path %.2f (scalar %.2f); LittleCMS %.2f: "
                    "%.1fx (scalar %.1fx); built in %.1f ms [%.1f .. %.1f]\n",
                    pair.name, conversion->UsesMatrix() ? "matrix" : "table ", ours, scalar, table, tableScalar, lcms,
                    lcms / ours, lcms / scalar, build.median, build.min, build.max);
        cmsDeleteTransform(plain);
        cmsDeleteTransform(sampler);
        cmsCloseProfile(from);
        cmsCloseProfile(to);
    }
    return 0;
}

const BenchmarkRegistration registration("colour", "colour conversion vs LittleCMS per pixel, pair build", RunColour);

}  // namespace
