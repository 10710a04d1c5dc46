// Applying the lookup table 64 pixels at a time with AVX-512, chosen at run time: the
// channels split by byte permutes, the axes' offsets and fractions looked up a byte at
// a time, cells and tetrahedra found in 16-bit lanes, 32 pixels a vector; then, as in
// the AVX2 path, each pixel's four grid entries weighed in one 128-bit half, two
// pixels a vector, the same integer sums as the scalar path; their levels computed
// four pixels a vector by the encoding's cubics, not read one by one from its table.
#include "platform/colour/rgb_lut.h"
#include "platform/colour/rgb_processor.h"

#if defined(__x86_64__)

// GCC 12's AVX-512 intrinsics start from deliberately undefined vectors, which its
// own uninitialised-use checks then report.
#if !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"
#endif
#include "platform/colour/level_cubics_avx512.h"
#include "platform/colour/rgb_planes_avx512.h"

namespace {

using rgb_planes::kBlock;

// Widening bytes to 16 bits in pixel order: pixels `from` .. `from` + 31, each one's
// low byte from the first vector, its high byte from the second.
constexpr std::array<std::uint8_t, 64> Widen(int from)
{
    std::array<std::uint8_t, 64> indices{};
    for (int pixel = 0; pixel < 32; ++pixel) {
        indices[pixel * 2] = static_cast<std::uint8_t>(from + pixel);
        indices[pixel * 2 + 1] = static_cast<std::uint8_t>(64 + from + pixel);
    }
    return indices;
}

// Interleaving two vectors' 16-bit lanes in order: lanes `from` .. `from` + 15 of
// each, a's below b's.
constexpr std::array<std::uint16_t, 32> Interleave16(int from)
{
    std::array<std::uint16_t, 32> indices{};
    for (int lane = 0; lane < 16; ++lane) {
        indices[lane * 2] = static_cast<std::uint16_t>(from + lane);
        indices[lane * 2 + 1] = static_cast<std::uint16_t>(32 + from + lane);
    }
    return indices;
}

// The same for 32-bit lanes, `from` .. `from` + 7.
constexpr std::array<std::uint32_t, 16> Interleave32(int from)
{
    std::array<std::uint32_t, 16> indices{};
    for (int lane = 0; lane < 8; ++lane) {
        indices[lane * 2] = static_cast<std::uint32_t>(from + lane);
        indices[lane * 2 + 1] = static_cast<std::uint32_t>(16 + from + lane);
    }
    return indices;
}

constexpr std::array<std::uint8_t, 64> kWiden[2] = {Widen(0), Widen(32)};
constexpr std::array<std::uint16_t, 32> kInterleave16[2] = {Interleave16(0), Interleave16(16)};
constexpr std::array<std::uint32_t, 16> kInterleave32[2] = {Interleave32(0), Interleave32(8)};

// Sixteen pixels' levels, as 64 bytes of four a pixel (pixel 4j + k at byte 16k + 4j
// of the packs), back to three a pixel in order.
constexpr std::array<std::uint8_t, 64> Compact()
{
    std::array<std::uint8_t, 64> indices{};
    for (int pixel = 0; pixel < 16; ++pixel)
        for (int channel = 0; channel < 3; ++channel)
            indices[pixel * 3 + channel] = static_cast<std::uint8_t>(16 * (pixel % 4) + 4 * (pixel / 4) + channel);
    return indices;
}

constexpr std::array<std::uint8_t, 64> kCompact = Compact();

// A block's tetrahedra, by pixel, each one's four 16-bit values in one 64-bit load.
struct Tetrahedra {
    // The four corners' grid entries, from the base corner up.
    alignas(64) std::uint64_t corners[kBlock];
    // w0 | w1 << 16 in the low half, w2 | w3 << 16 in the high.
    alignas(64) std::uint64_t weights[kBlock];
};

// Four vectors of 32 pixels' 16-bit values stored as 64 bits a pixel, from `to` on.
COLOUR_AVX512 inline void StoreQuads(std::uint64_t* to, const __m512i (&values)[4])
{
    for (int half = 0; half < 2; ++half) {
        const __m512i order16 = rgb_planes::Load(kInterleave16[half].data());
        const __m512i low = _mm512_permutex2var_epi16(values[0], order16, values[1]);
        const __m512i high = _mm512_permutex2var_epi16(values[2], order16, values[3]);
        for (int quarter = 0; quarter < 2; ++quarter)
            _mm512_store_si512(to + half * 16 + quarter * 8,
                               _mm512_permutex2var_epi32(low, rgb_planes::Load(kInterleave32[quarter].data()), high));
    }
}

// One block's tetrahedra, as the scalar path chooses them.
COLOUR_AVX512 inline void FindTetrahedra(const RgbLut& lut, const __m512i (&block)[3], Tetrahedra& found)
{
    // Per channel and 32 pixels, the offsets and the fractions.
    __m512i offsets[3][2], fractions[3][2];
    for (int channel = 0; channel < 3; ++channel) {
        const __m512i levels = rgb_planes::Split(block, channel);
        const __mmask64 upper = _mm512_movepi8_mask(levels);
        const auto& bytes = lut.axisBytes[channel];
        const __m512i offsetLow = rgb_planes::LookUp(bytes[RgbLut::kOffsetLow], levels, upper);
        const __m512i offsetHigh = rgb_planes::LookUp(bytes[RgbLut::kOffsetHigh], levels, upper);
        const __m512i fractionLow = rgb_planes::LookUp(bytes[RgbLut::kFractionLow], levels, upper);
        const __m512i fractionHigh = rgb_planes::LookUp(bytes[RgbLut::kFractionHigh], levels, upper);
        for (int half = 0; half < 2; ++half) {
            const __m512i widen = rgb_planes::Load(kWiden[half].data());
            offsets[channel][half] = _mm512_permutex2var_epi8(offsetLow, widen, offsetHigh);
            fractions[channel][half] = _mm512_permutex2var_epi8(fractionLow, widen, fractionHigh);
        }
    }
    constexpr int sR = RgbLut::kGrid * RgbLut::kGrid, sG = RgbLut::kGrid, sB = 1;
    const __m512i stepR = _mm512_set1_epi16(sR), stepG = _mm512_set1_epi16(sG), stepB = _mm512_set1_epi16(sB);
    const __m512i stepAll = _mm512_set1_epi16(sR + sG + sB), one = _mm512_set1_epi16(1 << RgbLut::kFractionBits);
    for (int half = 0; half < 2; ++half) {
        // The largest offset and step sum to less than 1 << 16.
        const __m512i base =
            _mm512_add_epi16(_mm512_add_epi16(offsets[0][half], offsets[1][half]), offsets[2][half]);
        const __m512i fr = fractions[0][half], fg = fractions[1][half], fb = fractions[2][half];
        const __m512i hi = _mm512_max_epu16(_mm512_max_epu16(fr, fg), fb);
        const __m512i lo = _mm512_min_epu16(_mm512_min_epu16(fr, fg), fb);
        const __m512i mid = _mm512_sub_epi16(_mm512_add_epi16(fr, _mm512_add_epi16(fg, fb)), _mm512_add_epi16(hi, lo));
        // As in the scalar path: red leads when largest, then green; blue trails
        // when smallest, then green.
        const __mmask32 gOverR = _mm512_cmpgt_epu16_mask(fg, fr), bOverR = _mm512_cmpgt_epu16_mask(fb, fr);
        const __mmask32 bOverG = _mm512_cmpgt_epu16_mask(fb, fg);
        const __m512i stepHi = _mm512_mask_blend_epi16(static_cast<__mmask32>(~(gOverR | bOverR)),
                                                       _mm512_mask_blend_epi16(bOverG, stepG, stepB), stepR);
        const __m512i stepLo = _mm512_mask_blend_epi16(static_cast<__mmask32>(~(bOverG | bOverR)),
                                                       _mm512_mask_blend_epi16(gOverR, stepG, stepR), stepB);
        const __m512i corners[4] = {base, _mm512_add_epi16(base, stepHi),
                                    _mm512_add_epi16(base, _mm512_sub_epi16(stepAll, stepLo)),
                                    _mm512_add_epi16(base, stepAll)};
        StoreQuads(&found.corners[half * 32], corners);
        const __m512i weights[4] = {_mm512_sub_epi16(one, hi), _mm512_sub_epi16(hi, mid), _mm512_sub_epi16(mid, lo),
                                    lo};
        StoreQuads(&found.weights[half * 32], weights);
    }
}

COLOUR_AVX512 inline __m128i EntryOf(const RgbLut::Entry* grid, std::uint32_t index)
{
    return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(grid[index].data()));
}

// One block, `count` pixels of it: fewer than kBlock only for a row's last.
template <bool kWhole>
COLOUR_AVX512 inline void ApplyBlock(const RgbLut& lut, std::uint8_t* p, std::size_t count)
{
    __m512i block[3];
    if (kWhole) {
        for (int third = 0; third < 3; ++third)
            block[third] = rgb_planes::Load(p + third * 64);
    } else {
        const auto bytes = static_cast<unsigned>(count * 3);
        for (unsigned third = 0; third < 3; ++third)
            block[third] = _mm512_maskz_loadu_epi8(_bzhi_u64(~0ull, bytes > third * 64 ? bytes - third * 64 : 0),
                                                   p + third * 64);
    }
    Tetrahedra found;
    FindTetrahedra(lut, block, found);

    // Two pixels at a time, one in each half: their corners paired for the
    // multiply-adds, each pixel's weights spread over its half. A partial block's
    // pixels past its end, up to the sixteen the levels take at once, come from zeros:
    // their cells are real ones, their levels never stored. The offset is given back,
    // no rounding added: the sums are scaled as floats.
    const RgbLut::Entry* grid = lut.grid.data();
    const __m256i start = _mm256_set1_epi32(RgbLut::kLinearOffset << RgbLut::kFractionBits);
    const __m256i nearOfPair = _mm256_setr_epi32(0, 0, 0, 0, 2, 2, 2, 2);
    const __m256i farOfPair = _mm256_setr_epi32(1, 1, 1, 1, 3, 3, 3, 3);
    alignas(64) std::int32_t sums[kBlock][4];
    const int pixels = static_cast<int>(count), sixteens = (pixels + 15) / 16;
    for (int pixel = 0; pixel < sixteens * 16; pixel += 2) {
        const std::uint64_t first = found.corners[pixel], second = found.corners[pixel + 1];
        const __m256i near = _mm256_set_m128i(
            _mm_unpacklo_epi16(EntryOf(grid, second & 0xFFFF), EntryOf(grid, (second >> 16) & 0xFFFF)),
            _mm_unpacklo_epi16(EntryOf(grid, first & 0xFFFF), EntryOf(grid, (first >> 16) & 0xFFFF)));
        const __m256i far = _mm256_set_m128i(
            _mm_unpacklo_epi16(EntryOf(grid, (second >> 32) & 0xFFFF), EntryOf(grid, second >> 48)),
            _mm_unpacklo_epi16(EntryOf(grid, (first >> 32) & 0xFFFF), EntryOf(grid, first >> 48)));
        const __m256i weights =
            _mm256_castsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(&found.weights[pixel])));
        const __m256i sum =
            _mm256_add_epi32(_mm256_madd_epi16(near, _mm256_permutevar8x32_epi32(weights, nearOfPair)),
                             _mm256_madd_epi16(far, _mm256_permutevar8x32_epi32(weights, farOfPair)));
        _mm256_store_si256(reinterpret_cast<__m256i*>(sums[pixel]), _mm256_add_epi32(start, sum));
    }

    // A sum over the weights (1 << kFractionBits) of linear light << kLinearBits.
    const __m512 unit = _mm512_set1_ps(1.0f / (1 << (RgbLut::kFractionBits + RgbLut::kLinearBits)));
    for (int sixteen = 0; sixteen < sixteens; ++sixteen) {
        __m512i levels[4];
        for (int four = 0; four < 4; ++four) {
            const __m512 linear = _mm512_mul_ps(
                _mm512_cvtepi32_ps(_mm512_load_si512(sums[sixteen * 16 + four * 4])), unit);
            levels[four] = level_cubics::LevelsOf(lut.encodeCubics, linear);
        }
        // Saturating packs: below 0 becomes 0, above 255 becomes 255.
        const __m512i bytes = _mm512_permutexvar_epi8(
            rgb_planes::Load(kCompact.data()),
            _mm512_packus_epi16(_mm512_packus_epi32(levels[0], levels[1]), _mm512_packus_epi32(levels[2], levels[3])));
        const int from = sixteen * 16;
        if (kWhole || from + 16 <= pixels)
            _mm512_mask_storeu_epi8(p + from * 3, _bzhi_u64(~0ull, 48), bytes);
        else
            _mm512_mask_storeu_epi8(p + from * 3, _bzhi_u64(~0ull, static_cast<unsigned>((pixels - from) * 3)), bytes);
    }
}

}  // namespace

COLOUR_AVX512 void ApplyRgbLutAvx512(const RgbLut& lut, std::uint8_t* pixels, std::size_t count)
{
    const std::size_t whole = count / kBlock * kBlock;
    for (std::size_t done = 0; done < whole; done += kBlock)
        ApplyBlock<true>(lut, pixels + done * 3, kBlock);
    if (count > whole)
        ApplyBlock<false>(lut, pixels + whole * 3, count - whole);
}

#else

void ApplyRgbLutAvx512(const RgbLut& lut, std::uint8_t* pixels, std::size_t count)
{
    ApplyRgbLutScalar(lut, pixels, count);
}

#endif
