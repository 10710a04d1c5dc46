#pragma once
// Levels from linear light by their half octave's quadratic, 32 at a time, for the
// AVX-512 paths. Include only in files built for these instructions.
#include "platform/colour/level_pieces.h"
#include "platform/colour/rgb_planes_avx512.h"

namespace level_pieces {

constexpr std::array<std::uint16_t, 32> WordsOf(int parity)
{
    std::array<std::uint16_t, 32> indices{};
    for (int word = 0; word < 32; ++word)
        indices[word] = static_cast<std::uint16_t>(word * 2 + parity);
    return indices;
}

// Of two vectors' 32-bit lanes: their low and high words, the first vector's first.
inline constexpr std::array<std::uint16_t, 32> kLowWords = WordsOf(0), kHighWords = WordsOf(1);

// 32 pieces' coefficients of one power.
COLOUR_AVX512 inline __m512i Coefficient(const std::array<std::int16_t, 64>& byPiece, __m512i pieces)
{
    return _mm512_permutex2var_epi16(rgb_planes::Load(&byPiece[0]), pieces, rgb_planes::Load(&byPiece[32]));
}

// 32 display levels * 256, rounded by half a level (so a level is its word's high
// byte), from two vectors' linear light (all below 2^LevelPieces::kBrightest): word
// w is lane w of `first`, then lane w - 16 of `second`; each word's coefficient of a
// power from `coefficient`, given the words' pieces.
template <typename CoefficientOf>
COLOUR_AVX512 inline __m512i LevelsBy(const CoefficientOf& coefficient, __m512 first, __m512 second)
{
    // Compared as integers, floats keep their order and negative ones come out lowest.
    const __m512i darkest = _mm512_castps_si512(_mm512_set1_ps(LevelPieces::kDarkest));
    const __m512i a = _mm512_srli_epi32(_mm512_max_epi32(_mm512_castps_si512(first), darkest), 6);
    const __m512i b = _mm512_srli_epi32(_mm512_max_epi32(_mm512_castps_si512(second), darkest), 6);
    // The exponent and top mantissa bit pick the piece; the next 16 bits, their top
    // one flipped, are s in 1/32768ths.
    const __m512i piece = _mm512_permutex2var_epi16(a, rgb_planes::Load(kHighWords.data()), b);
    const __m512i s = _mm512_xor_si512(_mm512_permutex2var_epi16(a, rgb_planes::Load(kLowWords.data()), b),
                                       _mm512_set1_epi16(static_cast<short>(0x8000)));
    const __m512i inner = _mm512_add_epi16(coefficient(1, piece), _mm512_mulhrs_epi16(s, coefficient(2, piece)));
    return _mm512_add_epi16(coefficient(0, piece), _mm512_mulhrs_epi16(s, inner));
}

// All 32 by one curve.
struct OneCurve {
    const LevelPieces& pieces;
    COLOUR_AVX512 __m512i operator()(int power, __m512i piece) const
    {
        return Coefficient(pieces.byPower[power], piece);
    }
};

COLOUR_AVX512 inline __m512i LevelsOf(const LevelPieces& pieces, __m512 first, __m512 second)
{
    return LevelsBy(OneCurve{pieces}, first, second);
}

}  // namespace level_pieces
