#pragma once
// For the AVX-512 paths: 64 RGB pixels (192 bytes) split into one vector per channel
// and joined back by byte permutes, and 64 levels looked up in a 256-byte table.
// Include only in files built for these instructions.
#include <immintrin.h>

#include <array>
#include <cstdint>

#define COLOUR_AVX512 __attribute__((target("avx512f,avx512bw,avx512vbmi,bmi2")))

namespace rgb_planes {

constexpr int kBlock = 64;
using ByteIndices = std::array<std::uint8_t, 64>;

// Splitting a block's 192 bytes into channels: from the first two vectors by
// index, then the bytes that lie in the third, under kFromThird.
constexpr ByteIndices SplitFromFirstTwo(int channel)
{
    ByteIndices indices{};
    for (int pixel = 0; pixel < kBlock; ++pixel)
        if (const int at = pixel * 3 + channel; at < 128)
            indices[pixel] = static_cast<std::uint8_t>(at);
    return indices;
}

constexpr ByteIndices SplitFromThird(int channel)
{
    ByteIndices indices{};
    for (int pixel = 0; pixel < kBlock; ++pixel)
        if (const int at = pixel * 3 + channel; at >= 128)
            indices[pixel] = static_cast<std::uint8_t>(at - 128);
    return indices;
}

constexpr __mmask64 FromThird(int channel)
{
    __mmask64 mask = 0;
    for (int pixel = 0; pixel < kBlock; ++pixel)
        if (pixel * 3 + channel >= 128)
            mask |= __mmask64{1} << pixel;
    return mask;
}

// Joining channels into one of the block's three vectors: red and green by index (green
// from 64 on), then blue under kBlue.
constexpr ByteIndices JoinRedGreen(int third)
{
    ByteIndices indices{};
    for (int byte = 0; byte < 64; ++byte) {
        const int at = third * 64 + byte;
        if (at % 3 < 2)
            indices[byte] = static_cast<std::uint8_t>(at / 3 + (at % 3) * 64);
    }
    return indices;
}

constexpr ByteIndices JoinBlue(int third)
{
    ByteIndices indices{};
    for (int byte = 0; byte < 64; ++byte)
        indices[byte] = static_cast<std::uint8_t>((third * 64 + byte) / 3);
    return indices;
}

constexpr __mmask64 Blue(int third)
{
    __mmask64 mask = 0;
    for (int byte = 0; byte < 64; ++byte)
        if ((third * 64 + byte) % 3 == 2)
            mask |= __mmask64{1} << byte;
    return mask;
}

inline constexpr ByteIndices kSplitFirst[3] = {SplitFromFirstTwo(0), SplitFromFirstTwo(1), SplitFromFirstTwo(2)};
inline constexpr ByteIndices kSplitThird[3] = {SplitFromThird(0), SplitFromThird(1), SplitFromThird(2)};
inline constexpr __mmask64 kFromThird[3] = {FromThird(0), FromThird(1), FromThird(2)};
inline constexpr ByteIndices kJoinRedGreen[3] = {JoinRedGreen(0), JoinRedGreen(1), JoinRedGreen(2)};
inline constexpr ByteIndices kJoinBlue[3] = {JoinBlue(0), JoinBlue(1), JoinBlue(2)};
inline constexpr __mmask64 kBlue[3] = {Blue(0), Blue(1), Blue(2)};

COLOUR_AVX512 inline __m512i Load(const void* bytes)
{
    return _mm512_loadu_si512(bytes);
}

// One channel's 64 levels, in pixel order.
COLOUR_AVX512 inline __m512i Split(const __m512i (&block)[3], int channel)
{
    return _mm512_mask_permutexvar_epi8(_mm512_permutex2var_epi8(block[0], Load(kSplitFirst[channel].data()), block[1]),
                                        kFromThird[channel], Load(kSplitThird[channel].data()), block[2]);
}

// One of the block's three vectors from the channels' levels.
COLOUR_AVX512 inline __m512i Join(const __m512i (&channels)[3], int third)
{
    return _mm512_mask_permutexvar_epi8(
        _mm512_permutex2var_epi8(channels[0], Load(kJoinRedGreen[third].data()), channels[1]), kBlue[third],
        Load(kJoinBlue[third].data()), channels[2]);
}

// 64 levels' entries of a 256-byte table: two permutes over 128 bytes each, the
// level's top bit (`upper`) choosing.
COLOUR_AVX512 inline __m512i LookUp(const std::array<std::uint8_t, 256>& table, __m512i levels, __mmask64 upper)
{
    const __m512i low = _mm512_permutex2var_epi8(Load(&table[0]), levels, Load(&table[64]));
    const __m512i high = _mm512_permutex2var_epi8(Load(&table[128]), levels, Load(&table[192]));
    return _mm512_mask_blend_epi8(upper, low, high);
}

}  // namespace rgb_planes
