#pragma once
// A level from linear light by its octave's cubic, sixteen at a time, for the
// AVX-512 paths. Include only in files built for these instructions.
#include "platform/colour/level_cubics.h"
#include "platform/colour/rgb_planes_avx512.h"

namespace level_cubics {

// Sixteen pixels' coefficients: the float's exponent picks among 32.
COLOUR_AVX512 inline __m512 Coefficient(const std::array<float, 32>& byOctave, __m512i octave)
{
    return _mm512_permutex2var_ps(_mm512_loadu_ps(&byOctave[0]), octave, _mm512_loadu_ps(&byOctave[16]));
}

// Sixteen display levels, rounded (not clipped), from their linear light, each lane's
// coefficient of a power and an octave from `coefficient`.
template <typename CoefficientOf>
COLOUR_AVX512 inline __m512i LevelsBy(const CoefficientOf& coefficient, __m512 linear)
{
    const __m512 kept =
        _mm512_min_ps(_mm512_max_ps(linear, _mm512_set1_ps(LevelCubics::kDarkest)), _mm512_set1_ps(1.0f));
    const __m512i bits = _mm512_castps_si512(kept);
    const __m512i octave = _mm512_srli_epi32(bits, 23);
    const __m512 mantissa = _mm512_getmant_ps(kept, _MM_MANT_NORM_1_2, _MM_MANT_SIGN_zero);
    __m512 level = coefficient(3, octave);
    for (int power = 2; power >= 0; --power)
        level = _mm512_fmadd_ps(level, mantissa, coefficient(power, octave));
    return _mm512_cvtps_epi32(level);
}

// All sixteen by one curve.
struct OneCurve {
    const LevelCubics& cubics;
    COLOUR_AVX512 __m512 operator()(int power, __m512i octave) const
    {
        return Coefficient(cubics.byPower[power], octave);
    }
};

COLOUR_AVX512 inline __m512i LevelsOf(const LevelCubics& cubics, __m512 linear)
{
    return LevelsBy(OneCurve{cubics}, linear);
}

}  // namespace level_cubics
