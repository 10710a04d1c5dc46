// Applying the lookup table, one pixel at a time: the path for any processor, the
// reference the vector path must equal, and the tail of every row there. The sums fit
// in 31 bits: weights add up to 1 << kFractionBits and grid values are 16 bits.
#include "platform/colour/rgb_lut.h"
#include "platform/colour/rgb_processor.h"

namespace {

constexpr std::uint32_t kFractionMask = (1u << RgbLut::kAxisShift) - 1;
constexpr std::uint32_t kOne = 1u << RgbLut::kFractionBits;
constexpr int kSumShift = RgbLut::kFractionBits;
constexpr std::int32_t kLinearOne = 1 << RgbLut::kLinearBits;

std::uint8_t Encoded(const RgbLut& lut, int channel, std::int32_t sum)
{
    const std::int32_t linear = sum >> kSumShift;
    return lut.encode[lut.encodeAt[channel] + (linear < 0 ? 0 : linear > kLinearOne ? kLinearOne : linear)];
}

}  // namespace

void ApplyRgbLutScalar(const RgbLut& lut, std::uint8_t* pixels, std::size_t count)
{
    constexpr std::uint32_t sR = RgbLut::kGrid * RgbLut::kGrid, sG = RgbLut::kGrid, sB = 1;
    constexpr std::uint32_t sAll = sR + sG + sB;
    const RgbLut::Entry* grid = lut.grid.data();
    for (std::uint8_t* p = pixels; p != pixels + count * 3; p += 3) {
        const std::uint32_t ar = lut.axis[0][p[0]], ag = lut.axis[1][p[1]], ab = lut.axis[2][p[2]];
        const std::uint32_t base = (ar >> RgbLut::kAxisShift) + (ag >> RgbLut::kAxisShift) + (ab >> RgbLut::kAxisShift);
        const std::uint32_t fr = ar & kFractionMask, fg = ag & kFractionMask, fb = ab & kFractionMask;
        // The tetrahedron: from the base corner along the axis of the largest
        // fraction, then the middle one, to the far corner. On ties either order
        // gives the same sum (the edge between them weighs zero).
        const std::uint32_t hi = fr > fg ? (fr > fb ? fr : fb) : (fg > fb ? fg : fb);
        const std::uint32_t lo = fr < fg ? (fr < fb ? fr : fb) : (fg < fb ? fg : fb);
        const std::uint32_t mid = fr + fg + fb - hi - lo;
        const std::uint32_t stepHi = fr >= fg && fr >= fb ? sR : fg >= fb ? sG : sB;
        const std::uint32_t stepLo = fb <= fg && fb <= fr ? sB : fg <= fr ? sG : sR;
        const RgbLut::Entry &v0 = grid[base], &v1 = grid[base + stepHi], &v2 = grid[base + sAll - stepLo],
                            &v3 = grid[base + sAll];
        const auto w0 = static_cast<std::int32_t>(kOne - hi), w1 = static_cast<std::int32_t>(hi - mid),
                   w2 = static_cast<std::int32_t>(mid - lo), w3 = static_cast<std::int32_t>(lo);
        for (int channel = 0; channel < 3; ++channel)
            p[channel] = Encoded(lut, channel,
                                 RgbLut::kSumStart + w0 * v0[channel] + w1 * v1[channel] + w2 * v2[channel] +
                                     w3 * v3[channel]);
    }
}

void ApplyRgbLut(const RgbLut& lut, std::uint8_t* pixels, std::size_t count)
{
    if (lut.piecesFit && HasColourAvx512())
        ApplyRgbLutAvx512(lut, pixels, count);
    else if (HasColourAvx2())
        ApplyRgbLutAvx2(lut, pixels, count);
    else
        ApplyRgbLutScalar(lut, pixels, count);
}
