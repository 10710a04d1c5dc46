#pragma once
// A curve from linear light (0 .. 1) to levels as one quadratic per half octave, in
// 16-bit fixed point, for the AVX-512 paths: they compute 32 levels per
// instruction where the others read a table. A piece is found by the float's
// exponent and top mantissa bit (their low 6 bits: 64 pieces, one word permute per
// coefficient); within it s runs from -1 to 1 over the next 16 mantissa bits.
#include <array>
#include <cstdint>
#include <functional>

struct LevelPieces {
    // Linear light below 2^-kOctaves counts as that (a level's span there is far finer).
    static constexpr int kOctaves = 20;
    static constexpr float kDarkest = 1.0f / (1 << kOctaves);
    // Linear light from 1 up to 2^kBrightest (matrix sums out of gamut) counts as 1.
    static constexpr int kBrightest = 11;
    // How far any piece may stray from its curve, in levels.
    static constexpr double kTolerance = 0.1;
    // Levels * 256 as c0 + s * (c1 + s * c2), c0 with half a level added for rounding
    // (its bits read unsigned), by piece.
    alignas(64) std::array<std::array<std::int16_t, 64>, 3> byPower{};
};

// Fits `pieces` to `level` (unrounded levels of linear light); false when a piece
// strays by more than kTolerance somewhere.
bool FitLevelPieces(const std::function<double(double)>& level, LevelPieces& pieces);
