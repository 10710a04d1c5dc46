#include "platform/facts/jpeg_quality.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

namespace {

// The example tables of the JPEG standard's annex K, which libjpeg scales.
constexpr QuantTable kLuma = {
    16, 11, 10, 16, 24,  40,  51,  61,  12, 12, 14, 19, 26,  58,  60,  55,
    14, 13, 16, 24, 40,  57,  69,  56,  14, 17, 22, 29, 51,  87,  80,  62,
    18, 22, 37, 56, 68,  109, 103, 77,  24, 35, 55, 64, 81,  104, 113, 92,
    49, 64, 78, 87, 103, 121, 120, 101, 72, 92, 95, 98, 112, 100, 103, 99};
constexpr QuantTable kChroma = {
    17, 18, 24, 47, 99, 99, 99, 99, 18, 21, 26, 66, 99, 99, 99, 99, 24, 26, 56, 99, 99, 99,
    99, 99, 47, 66, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99,
    99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99};

// How far `table` lies from the standard one scaled to quality (the IJG formula).
long Distance(const QuantTable& table, const QuantTable& standard, int quality)
{
    const long scale = quality < 50 ? 5000 / quality : 200 - 2 * quality;
    // Tables saved for baseline files are held to 8 bits; 16-bit ones are not.
    const bool eightBit = *std::max_element(table.begin(), table.end()) <= 255;
    const long most = eightBit ? 255 : 32767;
    long distance = 0;
    for (std::size_t i = 0; i < table.size(); ++i) {
        const long scaled = std::clamp((standard[i] * scale + 50) / 100, 1L, most);
        distance += std::labs(scaled - table[i]);
    }
    return distance;
}

}  // namespace

int EstimateJpegQuality(const QuantTable& luma, const std::optional<QuantTable>& chroma)
{
    int best = 1;
    long bestDistance = std::numeric_limits<long>::max();
    for (int quality = 1; quality <= 100; ++quality) {
        long distance = Distance(luma, kLuma, quality);
        if (chroma)
            distance += Distance(*chroma, kChroma, quality);
        if (distance < bestDistance) {
            best = quality;
            bestDistance = distance;
        }
    }
    return best;
}
