#pragma once
// An RGB to RGB transform as a lookup table: a grid of output colours sampled once
// from LittleCMS, read with tetrahedral interpolation in fixed point, then clipped and
// encoded through a 1D table. Each input axis goes through a shaper first, a 1D curve
// that follows the transform's own tone response, so the grid is even in output terms
// and near-black stays exact enough for a pure gamma curve on either side; or evenly,
// for a source that is a table itself.
#include "platform/colour/level_pieces.h"

#include <lcms2.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

struct RgbLut {
    static constexpr int kGrid = 33;
    static constexpr int kFractionBits = 12;

    // Per channel and input level: the cell's offset in the grid (entries) above
    // kAxisShift, the fraction across it (0 .. 1 << kFractionBits) below.
    static constexpr int kAxisShift = 13;
    std::array<std::array<std::uint32_t, 256>, 3> axis{};
    // For the AVX-512 path, per input level (the same along each axis): the node below
    // it (0 .. kGrid - 1) and the fraction past it in 1/256ths; the top level lies on the
    // last node.
    static constexpr int kByteFractionBits = 8;
    enum NodeByte { kNode, kFraction };
    std::array<std::array<std::uint8_t, 256>, 2> nodeBytes{};

    // The grid holds outputs as linear light: the display's own where its curve is
    // known (RgbLutLinearLight), else its levels with the sRGB curve undone. Near a
    // gamut's edge, and near black, an encoded channel bends sharply towards 0, its
    // linear light does not. Unclipped, so a colour outside the display's gamut is
    // clipped after interpolation, where its edge lies, not at the nodes. Stored
    // as (linear << kLinearBits) - kLinearOffset in signed 16 bits (as the vector
    // path's multiply-adds take them): -0.5 .. 1.5.
    static constexpr int kLinearBits = 15;
    static constexpr int kLinearOffset = 1 << (kLinearBits - 1);
    // kGrid^3 outputs, red-major: red, green, blue and a 0, 8 bytes an entry.
    using Entry = std::array<std::int16_t, 4>;
    std::vector<Entry> grid;
    // For the AVX-512 path: at every node, the corners of the six tetrahedra that start
    // there, so that a pixel's come in one load: from the node along the axis of the
    // largest fraction, then the middle one, to the far corner; red's four, then
    // green's and blue's. Tetrahedron 2 * a + t leads along axis a and trails along the
    // later of the two others where t is 0, the earlier where 1. Corners past the grid's
    // end repeat its last nodes: they weigh zero. One more at the end, as each load
    // takes 32 bytes.
    struct Tetrahedron {
        std::array<std::int16_t, 12> values;
    };
    static constexpr int kTetrahedraPerNode = 6;
    std::vector<Tetrahedron> tetrahedra;
    // Added to each interpolated sum before its shift by kFractionBits: the offset
    // given back, and half a unit to round.
    static constexpr std::int32_t kSumStart = (1 << (kFractionBits - 1)) + (kLinearOffset << kFractionBits);
    // Linear 0 .. 1 << kLinearBits back to levels, by the display's curve or sRGB's:
    // channel c's from encode[encodeAt[c]], all three at 0 where the display has one
    // curve, so they share the caches.
    static constexpr std::size_t kEncodeEntries = (std::size_t{1} << kLinearBits) + 1;
    std::vector<std::uint8_t> encode;
    std::array<std::uint32_t, 3> encodeAt{};
    // The same curves as half octaves' quadratics, for the AVX-512 path: within a
    // level of the tables (the first alone where there is one curve).
    std::array<LevelPieces, 3> encodePieces;
    bool oneCurve = true;
    // Where they differ, per power, each channel's pieces from the darkest up to 1's
    // (the lookup table's light stays below 2), one channel after the other (channel
    // c's piece p at kPieceSlots * c + p), so four vectors hold all three.
    static constexpr int kPieceSlots = 2 * (LevelPieces::kOctaves + 1);
    static_assert(3 * kPieceSlots <= 128);
    alignas(64) std::array<std::array<std::int16_t, 128>, 3> piecesByChannel{};
    bool piecesFit = false;
};

// How the grid's nodes lie along each input axis. A source profile's own table is even
// in its device values (its input curves are nearly always identities), so even nodes
// land on its nodes wherever its spacing is a multiple of ours (grids of 2, 3, 5, 9,
// 17 or 33 nodes), and its kinks there fall on our cell edges. Following the response
// suits the smooth curves of matrix profiles, dense where they are steep.
enum class RgbLutNodes { Even, FollowResponse };

// For a matrix/TRC display: the transform to its linear light, unclipped
// (linear_display.h), and each channel's inverse curve, from linear light to levels
// (0 .. 1), the same one thrice where the display has one curve.
struct RgbLutLinearLight {
    cmsHTRANSFORM floatTransform;
    std::array<const cmsToneCurve*, 3> inverses;
};

// Fills `lut` from `floatTransform` (TYPE_RGB_FLT to TYPE_RGB_FLT), its grid from
// `linear` when given.
void SampleRgbLut(cmsHTRANSFORM floatTransform, RgbLutNodes nodes, RgbLut& lut,
                  const RgbLutLinearLight* linear = nullptr);

// RGB pixels (3 bytes each) in place, with the fastest path this processor has.
void ApplyRgbLut(const RgbLut& lut, std::uint8_t* pixels, std::size_t count);

// The paths on their own, for the tests: the scalar and AVX2 ones give identical
// bytes, the AVX-512 one (which computes the levels) is within a level of them.
void ApplyRgbLutScalar(const RgbLut& lut, std::uint8_t* pixels, std::size_t count);
// Only where HasColourAvx2().
void ApplyRgbLutAvx2(const RgbLut& lut, std::uint8_t* pixels, std::size_t count);
// Only where HasColourAvx512() and lut.piecesFit.
void ApplyRgbLutAvx512(const RgbLut& lut, std::uint8_t* pixels, std::size_t count);
