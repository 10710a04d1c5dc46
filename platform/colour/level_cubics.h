#pragma once
// A curve from linear light (0 .. 1) to levels as one cubic per octave, for the
// AVX-512 paths: they compute a level where the others read a table, and find the
// coefficients by the float's exponent with a permute. Each cubic is in the mantissa
// m (1 .. 2, as one instruction gives it), coefficients from m^0 up, at the
// exponent's low 5 bits.
#include <array>
#include <functional>

struct LevelCubics {
    // Linear light below 2^-kOctaves counts as that (a level's span there is far finer).
    static constexpr int kOctaves = 20;
    static constexpr float kDarkest = 1.0f / (1 << kOctaves);
    // How far any cubic may stray from its curve, in levels.
    static constexpr double kTolerance = 0.1;
    alignas(64) std::array<std::array<float, 32>, 4> byPower{};
};

// Fits `cubics` to `level` (unrounded levels of linear light); false when a cubic
// strays by more than kTolerance somewhere.
bool FitLevelCubics(const std::function<double(double)>& level, LevelCubics& cubics);
