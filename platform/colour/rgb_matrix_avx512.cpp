// Applying the matrix transform 64 pixels at a time with AVX-512, chosen at run time.
// The bytes are split into one vector per channel; each level's linear light is
// looked up a byte at a time by byte permutes over the tables' planes and put back
// together as floats; the matrix is three multiply-adds per channel; each display
// level is its half octave's quadratic in 16-bit fixed point, the coefficients found
// by word permutes, and one byte permute takes the levels back to pixel order. Nothing is
// gathered: gathers load their elements one at a time. A row's last pixels take the
// same instructions under masks.
#include "platform/colour/rgb_matrix.h"
#include "platform/colour/rgb_processor.h"

#if defined(__x86_64__)

// GCC 12's AVX-512 intrinsics start from deliberately undefined vectors, which its
// own uninitialised-use checks then report.
#if !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"
#endif
#include "platform/colour/level_pieces_avx512.h"
#include "platform/colour/rgb_planes_avx512.h"

namespace {

using rgb_planes::Load;
using rgb_planes::LookUp;
constexpr int kBlock = rgb_planes::kBlock;

// 64 levels' linear light as four float vectors. The unpacks work within 128-bit
// lanes, so vector q holds pixels 16k + 4q .. 16k + 4q + 3 in lane k; kInPixelOrder
// at the end undoes that order.
COLOUR_AVX512 inline void LinearOf(const std::array<std::array<std::uint8_t, 256>, 4>& planes, __m512i levels,
                                   __m512 (&linear)[4])
{
    const __mmask64 upper = _mm512_movepi8_mask(levels);
    const __m512i b0 = LookUp(planes[0], levels, upper), b1 = LookUp(planes[1], levels, upper);
    const __m512i b2 = LookUp(planes[2], levels, upper), b3 = LookUp(planes[3], levels, upper);
    const __m512i low01 = _mm512_unpacklo_epi8(b0, b1), high01 = _mm512_unpackhi_epi8(b0, b1);
    const __m512i low23 = _mm512_unpacklo_epi8(b2, b3), high23 = _mm512_unpackhi_epi8(b2, b3);
    linear[0] = _mm512_castsi512_ps(_mm512_unpacklo_epi16(low01, low23));
    linear[1] = _mm512_castsi512_ps(_mm512_unpackhi_epi16(low01, low23));
    linear[2] = _mm512_castsi512_ps(_mm512_unpacklo_epi16(high01, high23));
    linear[3] = _mm512_castsi512_ps(_mm512_unpackhi_epi16(high01, high23));
}

// The levels' bytes in pixel order from the words of LevelsOf(linear[0], linear[1])
// and LevelsOf(linear[2], linear[3]): a level is its word's high byte.
constexpr rgb_planes::ByteIndices InPixelOrder()
{
    rgb_planes::ByteIndices indices{};
    for (int pixel = 0; pixel < kBlock; ++pixel) {
        const int quarter = pixel / 4 % 4, lane = pixel / 16 * 4 + pixel % 4;
        const int word = lane + 16 * (quarter % 2);
        indices[pixel] = static_cast<std::uint8_t>(64 * (quarter / 2) + 2 * word + 1);
    }
    return indices;
}

inline constexpr rgb_planes::ByteIndices kInPixelOrder = InPixelOrder();

// One block; `masks` limit the bytes read and written when it is a row's last.
template <bool kWhole>
COLOUR_AVX512 inline void ApplyBlock(const RgbMatrix& transform, std::uint8_t* p, const __mmask64 (&masks)[3])
{
    __m512i block[3];
    for (int third = 0; third < 3; ++third)
        block[third] = kWhole ? Load(p + third * 64) : _mm512_maskz_loadu_epi8(masks[third], p + third * 64);
    __m512 linear[3][4];
    for (int channel = 0; channel < 3; ++channel) {
        LinearOf(transform.linearBytes[channel], rgb_planes::Split(block, channel), linear[channel]);
    }
    __m512i out[3];
    for (int channel = 0; channel < 3; ++channel) {
        const auto& weight = transform.weights[channel];
        const __m512 red = _mm512_set1_ps(weight[0]), green = _mm512_set1_ps(weight[1]),
                     blue = _mm512_set1_ps(weight[2]);
        __m512 sums[4];
        for (int quarter = 0; quarter < 4; ++quarter)
            sums[quarter] = _mm512_fmadd_ps(
                blue, linear[2][quarter],
                _mm512_fmadd_ps(green, linear[1][quarter], _mm512_mul_ps(red, linear[0][quarter])));
        const LevelPieces& pieces = transform.levelPieces[channel];
        out[channel] = _mm512_permutex2var_epi8(level_pieces::LevelsOf(pieces, sums[0], sums[1]),
                                                Load(kInPixelOrder.data()),
                                                level_pieces::LevelsOf(pieces, sums[2], sums[3]));
    }
    for (int third = 0; third < 3; ++third) {
        const __m512i joined = rgb_planes::Join(out, third);
        if (kWhole)
            _mm512_storeu_si512(p + third * 64, joined);
        else
            _mm512_mask_storeu_epi8(p + third * 64, masks[third], joined);
    }
}

}  // namespace

COLOUR_AVX512 void ApplyRgbMatrixAvx512(const RgbMatrix& transform, std::uint8_t* pixels, std::size_t count)
{
    const std::size_t whole = count / kBlock * kBlock;
    const __mmask64 all[3] = {~__mmask64{0}, ~__mmask64{0}, ~__mmask64{0}};
    for (std::size_t done = 0; done < whole; done += kBlock)
        ApplyBlock<true>(transform, pixels + done * 3, all);
    if (const auto bytes = static_cast<unsigned>((count - whole) * 3); bytes > 0) {
        const __mmask64 masks[3] = {_bzhi_u64(~0ull, bytes), _bzhi_u64(~0ull, bytes > 64 ? bytes - 64 : 0),
                                    _bzhi_u64(~0ull, bytes > 128 ? bytes - 128 : 0)};
        ApplyBlock<false>(transform, pixels + whole * 3, masks);
    }
}

#else

void ApplyRgbMatrixAvx512(const RgbMatrix& transform, std::uint8_t* pixels, std::size_t count)
{
    ApplyRgbMatrixScalar(transform, pixels, count);
}

#endif
