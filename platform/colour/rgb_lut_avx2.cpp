// Applying the lookup table with AVX2, chosen at run time: eight pixels' cells and
// tetrahedra at once, then each pixel's four grid entries in one 128-bit vector, its
// three channels weighed by two multiply-adds. Gathers would be slower: most
// processors load their elements one by one, and some far slower still. The same
// integer sums as the scalar path, so the same bytes.
#include "platform/colour/rgb_lut.h"
#include "platform/colour/rgb_processor.h"

#if defined(__x86_64__)

#include <immintrin.h>

namespace {

// Eight pixels' entries of one axis table.
__attribute__((target("avx2,fma"))) inline __m256i AxisOf(const std::array<std::uint32_t, 256>& axis,
                                                           const std::uint8_t* channel)
{
    // `channel` points at the first pixel's byte of this axis; the others follow 3 bytes apart.
    const auto at = [&](int pixel) { return static_cast<int>(axis[channel[pixel * 3]]); };
    return _mm256_setr_epi32(at(0), at(1), at(2), at(3), at(4), at(5), at(6), at(7));
}

// Loads exactly one 8-byte entry and zeroes the upper half.
__attribute__((target("avx2,fma"))) inline __m128i EntryOf(const RgbLut& lut, std::uint32_t index)
{
    return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(lut.grid[index].data()));
}

}  // namespace

__attribute__((target("avx2,fma"))) void ApplyRgbLutAvx2(const RgbLut& lut, std::uint8_t* pixels, std::size_t count)
{
    constexpr int sR = RgbLut::kGrid * RgbLut::kGrid, sG = RgbLut::kGrid, sB = 1;
    const __m256i stepR = _mm256_set1_epi32(sR), stepG = _mm256_set1_epi32(sG), stepB = _mm256_set1_epi32(sB);
    const __m256i stepAll = _mm256_set1_epi32(sR + sG + sB);
    const __m256i fractionMask = _mm256_set1_epi32((1 << RgbLut::kAxisShift) - 1);
    const __m256i one = _mm256_set1_epi32(1 << RgbLut::kFractionBits);
    const __m128i start = _mm_set1_epi32(RgbLut::kSumStart);
    const __m128i zero = _mm_setzero_si128(), top = _mm_set1_epi32(1 << RgbLut::kLinearBits);
    // Per pixel: its four corners, and its weights in pairs (w0 | w1 << 16, w2 | w3 << 16).
    alignas(32) std::uint32_t corners[4][8];
    // Weights lie in 0 .. 4096, so each fits the signed 16 bits that the multiply-add reads.
    alignas(32) std::uint32_t weights[2][8];
    // Byte writes may alias anything, so values read through `lut` might need loading again after
    // each pixel; these local copies do not.
    const std::uint8_t* encode = lut.encode.data();
    const std::array<std::uint32_t, 3> encodeAt = lut.encodeAt;

    std::uint8_t* p = pixels;
    for (std::size_t left = count; left >= 8; left -= 8, p += 24) {
        const __m256i ar = AxisOf(lut.axis[0], p), ag = AxisOf(lut.axis[1], p + 1), ab = AxisOf(lut.axis[2], p + 2);
        // Each axis offset is already scaled to grid entries, so their sum is the base corner's
        // index.
        const __m256i base =
            _mm256_add_epi32(_mm256_add_epi32(_mm256_srli_epi32(ar, RgbLut::kAxisShift),
                                              _mm256_srli_epi32(ag, RgbLut::kAxisShift)),
                             _mm256_srli_epi32(ab, RgbLut::kAxisShift));
        const __m256i fr = _mm256_and_si256(ar, fractionMask);
        const __m256i fg = _mm256_and_si256(ag, fractionMask);
        const __m256i fb = _mm256_and_si256(ab, fractionMask);
        const __m256i hi = _mm256_max_epi32(_mm256_max_epi32(fr, fg), fb);
        const __m256i lo = _mm256_min_epi32(_mm256_min_epi32(fr, fg), fb);
        // Fractions of 3000, 1000 and 2000 give hi 3000, mid 2000 and lo 1000, hence weights 1096,
        // 1000, 1000 and 1000, which add up to 4096. Red leads (step 1089) and green trails (step
        // 33), so the corners are base, base + 1089, base + 1090 and base + 1123.
        const __m256i mid = _mm256_sub_epi32(_mm256_add_epi32(fr, _mm256_add_epi32(fg, fb)), _mm256_add_epi32(hi, lo));
        // As in the scalar path: red leads when largest, then green; blue trails
        // when smallest, then green.
        const __m256i gOverR = _mm256_cmpgt_epi32(fg, fr), bOverR = _mm256_cmpgt_epi32(fb, fr);
        const __m256i bOverG = _mm256_cmpgt_epi32(fb, fg);
        // Inverted "greater than" masks make red lead on ties too, as the scalar path's >= does.
        const __m256i redHi = _mm256_andnot_si256(_mm256_or_si256(gOverR, bOverR), _mm256_set1_epi32(-1));
        const __m256i stepHi = _mm256_blendv_epi8(_mm256_blendv_epi8(stepG, stepB, bOverG), stepR, redHi);
        const __m256i blueLo = _mm256_andnot_si256(_mm256_or_si256(bOverG, bOverR), _mm256_set1_epi32(-1));
        const __m256i stepLo = _mm256_blendv_epi8(_mm256_blendv_epi8(stepG, stepR, gOverR), stepB, blueLo);
        _mm256_store_si256(reinterpret_cast<__m256i*>(corners[0]), base);
        _mm256_store_si256(reinterpret_cast<__m256i*>(corners[1]), _mm256_add_epi32(base, stepHi));
        // The far corner less the trailing step is the corner reached by the two larger fractions.
        _mm256_store_si256(reinterpret_cast<__m256i*>(corners[2]),
                           _mm256_add_epi32(base, _mm256_sub_epi32(stepAll, stepLo)));
        _mm256_store_si256(reinterpret_cast<__m256i*>(corners[3]), _mm256_add_epi32(base, stepAll));
        _mm256_store_si256(reinterpret_cast<__m256i*>(weights[0]),
                           _mm256_or_si256(_mm256_sub_epi32(one, hi), _mm256_slli_epi32(_mm256_sub_epi32(hi, mid), 16)));
        _mm256_store_si256(reinterpret_cast<__m256i*>(weights[1]),
                           _mm256_or_si256(_mm256_sub_epi32(mid, lo), _mm256_slli_epi32(lo, 16)));

        // All eight pixels' inputs were read above, so writing the results in place cannot disturb
        // them.
        for (int pixel = 0; pixel < 8; ++pixel) {
            // Interleaved as red of corner 0, red of corner 1, then green and blue likewise, so
            // one multiply-add with (w0, w1) leaves one 32-bit partial sum per channel.
            const __m128i near = _mm_unpacklo_epi16(EntryOf(lut, corners[0][pixel]), EntryOf(lut, corners[1][pixel]));
            const __m128i far = _mm_unpacklo_epi16(EntryOf(lut, corners[2][pixel]), EntryOf(lut, corners[3][pixel]));
            const __m128i sum = _mm_add_epi32(
                start, _mm_add_epi32(_mm_madd_epi16(near, _mm_set1_epi32(static_cast<int>(weights[0][pixel]))),
                                     _mm_madd_epi16(far, _mm_set1_epi32(static_cast<int>(weights[1][pixel])))));
            // The shift is arithmetic, so negative light stays negative and clamps to 0. The upper
            // limit, 32768, is the last index of a channel's encode table.
            const __m128i linear = _mm_min_epi32(_mm_max_epi32(_mm_srai_epi32(sum, RgbLut::kFractionBits), zero), top);
            // Packing must be unsigned: 32768 would saturate to 32767 in signed words. The low 64
            // bits then hold red, green, blue and the unused fourth.
            const auto indices = static_cast<std::uint64_t>(_mm_cvtsi128_si64(_mm_packus_epi32(linear, linear)));
            std::uint8_t* out = p + pixel * 3;
            out[0] = encode[encodeAt[0] + (indices & 0xFFFF)];
            out[1] = encode[encodeAt[1] + ((indices >> 16) & 0xFFFF)];
            out[2] = encode[encodeAt[2] + ((indices >> 32) & 0xFFFF)];
        }
    }
    // `p` now stands past the last whole eight; the 0 to 7 pixels left take the scalar path, which
    // gives the same bytes.
    ApplyRgbLutScalar(lut, p, count % 8);
}

#else

// Keeps the function defined on other processors, where HasColourAvx2() is false and ApplyRgbLut
// does not choose it.
void ApplyRgbLutAvx2(const RgbLut& lut, std::uint8_t* pixels, std::size_t count)
{
    ApplyRgbLutScalar(lut, pixels, count);
}

#endif
