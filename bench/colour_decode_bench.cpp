// What colour management costs a decoding: the same 24 MP photograph untagged and
// tagged with an Adobe RGB, a ProPhoto and a lookup-table profile, decoded whole
// and down to the part a window shows first (converted first), on this thread, in
// interleaved rounds.
// Targets: whole <= 1.15x and visible part <= 1.05x of the untagged picture.
#include "bench_registry.h"
#include "jpeg_generator.h"
#include "timing.h"

#include "platform/colour/colour_profile.h"
#include "platform/decoding/bitmap_memory.h"
#include "platform/decoding/decode_job.h"
#include "platform/decoding/decode_memory.h"
#include "platform/decoding/row_colours.h"
#include "tests/support/icc_fixtures.h"

#include <climits>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kDefaultRounds = 7;
constexpr int kVisibleColumns = 533, kVisibleRows = 341;  // the designed window's picture area
constexpr std::size_t kChunkRoom = 65519 - 14;  // an APP2 marker's payload less the ICC chunk header

using Bytes = std::vector<unsigned char>;

// The JPEG with the profile in APP2 "ICC_PROFILE" chunks right after its SOI.
Bytes WithProfile(const Bytes& jpeg, const Bytes& profile)
{
    if (profile.empty())
        return jpeg;
    Bytes out(jpeg.begin(), jpeg.begin() + 2);
    const std::size_t chunks = (profile.size() + kChunkRoom - 1) / kChunkRoom;
    for (std::size_t i = 0; i < chunks; ++i) {
        const std::size_t from = i * kChunkRoom, size = std::min(kChunkRoom, profile.size() - from);
        const std::size_t length = 2 + 14 + size;
        const unsigned char head[] = {0xFF, 0xE2, static_cast<unsigned char>(length >> 8),
                                      static_cast<unsigned char>(length)};
        out.insert(out.end(), head, head + 4);
        const char signature[12] = "ICC_PROFILE";
        out.insert(out.end(), signature, signature + 12);
        out.push_back(static_cast<unsigned char>(i + 1));
        out.push_back(static_cast<unsigned char>(chunks));
        out.insert(out.end(), profile.begin() + static_cast<std::ptrdiff_t>(from),
                   profile.begin() + static_cast<std::ptrdiff_t>(from + size));
    }
    out.insert(out.end(), jpeg.begin() + 2, jpeg.end());
    return out;
}

struct Case {
    std::string label;
    std::shared_ptr<const FileBytes> bytes;
    DecodeSettings settings;
    std::vector<double> whole, visible;
};

std::shared_ptr<const FileBytes> InMemory(const Bytes& jpeg)
{
    auto data = std::make_unique<unsigned char[]>(jpeg.size());
    std::memcpy(data.get(), jpeg.data(), jpeg.size());
    return std::make_shared<const FileBytes>(std::move(data), jpeg.size());
}

// Processor time of decoding the first `rows` rows (all of them: INT_MAX) into fresh
// bitmap memory, which is what a display does.
double DecodeMilliseconds(const Case& picture, int width, int height, int rows)
{
    const DecodeTarget target{
        AllocateBitmapMemory(width, height, QImage::Format_RGB888, BitmapRowStart(picture.settings)), width, height,
        BitmapBytesPerLine(width, QImage::Format_RGB888)};
    DecodeJob job(picture.bytes, picture.settings, target, std::uint64_t{1} << 30);
    // As the window's first paint asks.
    job.LookAt(0, kVisibleColumns, kVisibleRows);
    return ElapsedOf([&] { job.RunTo(rows); }).cpu;
}

int Run(int argc, char** argv)
{
    const int rounds = RoundsOption(argc, argv, kDefaultRounds);
    const GeneratedJpeg recipe{6000, 4000, false, false};
    const Bytes plain = MakePhotoJpeg(recipe);
    std::vector<Case> cases;
    const auto add = [&](const char* label, const Bytes& profile) {
        Case picture;
        picture.label = label;
        picture.bytes = InMemory(WithProfile(plain, profile));
        if (!profile.empty())
            picture.settings.colours.profile = std::make_shared<const std::vector<std::uint8_t>>(profile);
        cases.push_back(std::move(picture));
    };
    add("untagged", {});
    add("Adobe RGB", ColourProfile::AdobeRgb()->Bytes());
    add("ProPhoto", icc_fixtures::ProPhoto());
    add("RGB table", icc_fixtures::RgbTable());

    std::printf("colour decoding: 24 MP baseline photograph, processor time on one thread, %d rounds, %s\n", rounds,
                LoadAverage().c_str());
    // The first decoding of each builds its conversion; the rounds measure what follows.
    for (const Case& picture : cases) {
        const double first = DecodeMilliseconds(picture, recipe.width, recipe.height, kVisibleRows);
        std::printf("  %-10s first visible part, with building the conversion: %7.1f ms\n", picture.label.c_str(),
                    first);
    }
    for (int round = 0; round < rounds; ++round)
        for (Case& picture : cases) {
            picture.whole.push_back(DecodeMilliseconds(picture, recipe.width, recipe.height, INT_MAX));
            picture.visible.push_back(DecodeMilliseconds(picture, recipe.width, recipe.height, kVisibleRows));
        }
    const Spread plainWhole = SpreadOf(cases.front().whole), plainVisible = SpreadOf(cases.front().visible);
    for (const Case& picture : cases) {
        const Spread whole = SpreadOf(picture.whole), visible = SpreadOf(picture.visible);
        std::printf("  %-10s whole %7.1f ms [%.1f..%.1f] %.3fx   visible part %6.2f ms [%.2f..%.2f] %.3fx\n",
                    picture.label.c_str(), whole.median, whole.min, whole.max, whole.median / plainWhole.median,
                    visible.median, visible.min, visible.max, visible.median / plainVisible.median);
    }
    return 0;
}

const BenchmarkRegistration registration("colour-decoding",
                                         "a 24 MP picture tagged with colour profiles vs untagged: whole and "
                                         "visible part",
                                         Run);

}  // namespace
