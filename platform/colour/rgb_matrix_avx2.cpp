// Applying the matrix transform two pixels at a time, one in each 128-bit lane: the
// three table rows added, clipped and turned into table indices there, which are read
// back as 16-bit numbers. Gathers would be slower: most processors load their elements
// one by one, and some far slower still.
#include "platform/colour/rgb_processor.h"
#include "platform/colour/rgb_matrix.h"

#if defined(__x86_64__)

#include <immintrin.h>

namespace {

__attribute__((target("avx2,fma"))) inline __m256 Rows(const std::array<RgbMatrix::Share, 256>& shares,
                                                        std::uint8_t first, std::uint8_t second)
{
    return _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_load_ps(shares[first].data())),
                                _mm_load_ps(shares[second].data()), 1);
}

void Store(const RgbMatrix& transform, std::uint8_t* p, std::uint64_t indices)
{
    p[0] = transform.encode[0][indices & 0xFFFF];
    p[1] = transform.encode[1][(indices >> 16) & 0xFFFF];
    p[2] = transform.encode[2][(indices >> 32) & 0xFFFF];
}

}  // namespace

__attribute__((target("avx2,fma"))) void ApplyRgbMatrixAvx2(const RgbMatrix& transform, std::uint8_t* pixels,
                                                            std::size_t count)
{
    const __m256 darkest = _mm256_set1_ps(RgbMatrix::kDarkest), one = _mm256_set1_ps(1.0f);
    const __m256i bias = _mm256_set1_epi32(static_cast<int>(RgbMatrix::kIndexBias));
    std::uint8_t* p = pixels;
    for (std::size_t left = count; left >= 2; left -= 2, p += 6) {
        const __m256 r = Rows(transform.shares[0], p[0], p[3]);
        const __m256 g = Rows(transform.shares[1], p[1], p[4]);
        const __m256 b = Rows(transform.shares[2], p[2], p[5]);
        // As in the scalar path: (r + g) + b, then max and min in that order.
        const __m256 kept = _mm256_min_ps(_mm256_max_ps(_mm256_add_ps(_mm256_add_ps(r, g), b), darkest), one);
        const __m256i index =
            _mm256_sub_epi32(_mm256_srli_epi32(_mm256_castps_si256(kept), RgbMatrix::kIndexShift), bias);
        const __m256i packed = _mm256_packs_epi32(index, index);  // indices fit in 15 bits
        Store(transform, p, static_cast<std::uint64_t>(_mm256_extract_epi64(packed, 0)));
        Store(transform, p + 3, static_cast<std::uint64_t>(_mm256_extract_epi64(packed, 2)));
    }
    ApplyRgbMatrixScalar(transform, p, count % 2);
}

#else

void ApplyRgbMatrixAvx2(const RgbMatrix& transform, std::uint8_t* pixels, std::size_t count)
{
    ApplyRgbMatrixScalar(transform, pixels, count);
}

#endif
