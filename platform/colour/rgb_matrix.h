#pragma once
// An RGB to RGB transform between two matrix/TRC profiles, as LittleCMS computes it
// but without its per-pixel stages: each level to linear light through the source's
// curve, one 3x3 matrix to the display's linear light, clipped, and back through the
// display's inverse curve. The curve and the matrix column are one table per source
// channel (a pixel is three table rows added), so a pixel needs no multiplication and
// its three display channels are one 4-float vector. The last table is indexed by the
// float's own exponent and top mantissa bits: a fixed number of entries per octave, so
// near-black is as fine as the brights.
#include "platform/colour/level_pieces.h"

#include <lcms2.h>

#include <array>
#include <cstddef>
#include <cstdint>

struct RgbMatrix {
    // Per source channel and level: its share of the display's red, green and blue
    // linear light, and a 0 that keeps each row 16 bytes.
    using Share = std::array<float, 4>;
    alignas(16) std::array<std::array<Share, 256>, 3> shares{};

    // Linear light from kDarkest (all below counts as it) to 1, 2^kMantissaBits
    // entries per octave, and 1 itself.
    static constexpr int kOctaves = 20;
    static constexpr int kMantissaBits = 9;
    static constexpr float kDarkest = 1.0f / (1 << kOctaves);
    static constexpr int kIndexShift = 23 - kMantissaBits;
    static constexpr std::uint32_t kIndexBias = std::uint32_t{127 - kOctaves} << kMantissaBits;
    static constexpr std::size_t kEncodeEntries = (std::size_t{kOctaves} << kMantissaBits) + 1;
    static_assert(kEncodeEntries <= 0x7FFF, "indices are read back as 16-bit numbers");
    // Per display channel: levels.
    std::array<std::array<std::uint8_t, kEncodeEntries>, 3> encode{};

    // The same transform for the AVX-512 path, which looks nothing up beyond what byte
    // and float permutes reach (gathers cost as much as a load per element):
    // per source channel, each level's linear light as float bytes, byte b of all
    // 256 levels together;
    alignas(64) std::array<std::array<std::array<std::uint8_t, 256>, 4>, 3> linearBytes{};
    // per display channel, its weight of each source channel's linear light;
    std::array<std::array<float, 3>, 3> weights{};
    // per display channel, its levels; and whether every channel's pieces follow the
    // display's inverse curve closely and no sum can reach past them (else that path
    // is not taken).
    std::array<LevelPieces, 3> levelPieces{};
    bool piecesFit = false;
};

// Fills `matrix` when the pair of profiles is one it can stand for exactly: both
// matrix/TRC RGB profiles without tables, no black point to compensate, an intent
// other than absolute colorimetric; and the result agrees with `floatTransform`
// (TYPE_RGB_FLT to TYPE_RGB_FLT, the same pair and intent) within a level on a grid of
// colours. False otherwise: the pair then takes the lookup table.
bool BuildRgbMatrix(cmsHPROFILE source, cmsHPROFILE display, cmsUInt32Number intent, cmsHTRANSFORM floatTransform,
                    RgbMatrix& matrix);

// RGB pixels (3 bytes each) in place, with the fastest path this processor has.
void ApplyRgbMatrix(const RgbMatrix& matrix, std::uint8_t* pixels, std::size_t count);

// The paths on their own, for the tests. The scalar and AVX2 ones give identical
// bytes (the same float additions in the same order); the AVX-512 one computes its
// levels rather than reading them from `encode`, and differs from them by a level at
// most, where a value lies near the middle between two.
void ApplyRgbMatrixScalar(const RgbMatrix& matrix, std::uint8_t* pixels, std::size_t count);
// Only where HasColourAvx2().
void ApplyRgbMatrixAvx2(const RgbMatrix& matrix, std::uint8_t* pixels, std::size_t count);
// Only where HasColourAvx512() and matrix.piecesFit.
void ApplyRgbMatrixAvx512(const RgbMatrix& matrix, std::uint8_t* pixels, std::size_t count);
