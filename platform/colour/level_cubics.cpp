// Each octave's cubic interpolates the curve at the Chebyshev nodes of its mantissa,
// then is checked against it on a finer grid.
#include "platform/colour/level_cubics.h"

#include <cmath>

// The caller must discard `cubics` after false: the octaves fitted before the failure have already
// been written.
bool FitLevelCubics(const std::function<double(double)>& level, LevelCubics& cubics)
{
    constexpr int kTerms = 4, kChecks = 64;
    constexpr double kPi = 3.14159265358979323846;
    auto& byPower = cubics.byPower;
    for (int octave = -LevelCubics::kOctaves; octave <= 0; ++octave) {
        // The biased exponent's low 5 bits: octave -20 gives 107 & 31 = 11 and octave 0 gives 31,
        // so no two octaves share a slot.
        const int slot = (127 + octave) & 31;
        if (octave == 0) {  // 1 itself
            // Lookups clamp light to 1, so m is exactly 1 here. The higher powers aren't written
            // and must still be zero from the initialiser.
            byPower[0][slot] = static_cast<float>(level(1.0));
            continue;
        }
        const double scale = std::ldexp(1.0, octave);
        // The nodes' Vandermonde system by elimination (its pivots are far from 0).
        double system[kTerms][kTerms + 1];
        for (int node = 0; node < kTerms; ++node) {
            // Nodes fall inside 1 .. 2, at about 1.962, 1.691, 1.309 and 1.038.
            const double m = 1.5 + 0.5 * std::cos((2 * node + 1) * kPi / (2 * kTerms));
            for (int power = 0; power < kTerms; ++power)
                system[node][power] = std::pow(m, power);
            system[node][kTerms] = level(m * scale);
        }
        // Clearing each pivot's column above and below it leaves a diagonal system, so one
        // division yields each coefficient.
        for (int pivot = 0; pivot < kTerms; ++pivot)
            for (int row = 0; row < kTerms; ++row) {
                if (row == pivot)
                    continue;
                const double factor = system[row][pivot] / system[pivot][pivot];
                for (int column = pivot; column <= kTerms; ++column)
                    system[row][column] -= factor * system[pivot][column];
            }
        for (int power = 0; power < kTerms; ++power)
            byPower[power][slot] = static_cast<float>(system[power][kTerms] / system[power][power]);
        // Both ends are checked, using the coefficients already rounded to float.
        for (int check = 0; check <= kChecks; ++check) {
            const double m = 1 + static_cast<double>(check) / kChecks;
            double fitted = 0;
            for (int power = kTerms - 1; power >= 0; --power)
                fitted = fitted * m + byPower[power][slot];
            // Negated so that a NaN fails too.
            if (!(std::abs(fitted - level(m * scale)) <= LevelCubics::kTolerance))
                return false;
        }
    }
    return true;
}
