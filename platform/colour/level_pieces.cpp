// Each half octave's quadratic interpolates the curve at the Chebyshev nodes of s,
// then is checked, as rounded to fixed point, against it on a finer grid.
#include "platform/colour/level_pieces.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kTerms = 3;
using Coefficients = std::array<double, kTerms>;

// The piece's slot: the float's exponent and top mantissa bit, low 6 bits.
int SlotOf(int exponent, int half)
{
    return ((127 + exponent) * 2 + half) & 63;
}

// The quadratic in s through the curve at the nodes, by elimination on the
// Vandermonde system (its pivots are far from 0).
Coefficients Interpolated(const std::function<double(double)>& levelAt)
{
    constexpr double kPi = 3.14159265358979323846;
    double system[kTerms][kTerms + 1];
    for (int node = 0; node < kTerms; ++node) {
        const double s = std::cos((2 * node + 1) * kPi / (2 * kTerms));
        for (int power = 0; power < kTerms; ++power)
            system[node][power] = std::pow(s, power);
        system[node][kTerms] = levelAt(s);
    }
    for (int pivot = 0; pivot < kTerms; ++pivot)
        for (int row = 0; row < kTerms; ++row) {
            if (row == pivot)
                continue;
            const double factor = system[row][pivot] / system[pivot][pivot];
            for (int column = pivot; column <= kTerms; ++column)
                system[row][column] -= factor * system[pivot][column];
        }
    Coefficients c{};
    for (int power = 0; power < kTerms; ++power)
        c[power] = system[power][kTerms] / system[power][power];
    return c;
}

// Stores the piece at `slot` in fixed point; false when a coefficient does not fit.
bool Store(const Coefficients& c, int slot, LevelPieces& pieces)
{
    for (int power = 0; power < kTerms; ++power) {
        const double fixed = std::round(256 * c[power] + (power == 0 ? 128 : 0));
        const double low = power == 0 ? 0 : -32767, high = power == 0 ? 65535 : 32767;
        if (!(fixed >= low && fixed <= high))
            return false;
        // In range as a 32-bit integer; c0's 16 bits are read unsigned, the others signed.
        pieces.byPower[power][slot] = static_cast<std::int16_t>(static_cast<std::int32_t>(fixed));
    }
    return true;
}

double Fitted(const LevelPieces& pieces, int slot, double s)
{
    const double c0 = static_cast<std::uint16_t>(pieces.byPower[0][slot]) - 128.0;
    return (c0 + s * (pieces.byPower[1][slot] + s * pieces.byPower[2][slot])) / 256;
}

}  // namespace

bool FitLevelPieces(const std::function<double(double)>& level, LevelPieces& pieces)
{
    const auto clamped = [&level](double linear) { return std::clamp(level(linear), 0.0, 255.0); };
    // 1 and above, to 2^kBrightest, and so the slots no half octave below 1 takes.
    const Coefficients white = {clamped(1.0), 0, 0};
    for (int exponent = 0; exponent < LevelPieces::kBrightest; ++exponent)
        for (int half = 0; half < 2; ++half)
            if (!Store(white, SlotOf(exponent, half), pieces))
                return false;
    constexpr int kChecks = 64;
    for (int exponent = -LevelPieces::kOctaves; exponent < 0; ++exponent)
        for (int half = 0; half < 2; ++half) {
            // s from -1 to 1 across the half octave.
            const auto linearAt = [&](double s) { return std::ldexp(1 + (half + (s + 1) / 2) / 2, exponent); };
            const int slot = SlotOf(exponent, half);
            if (!Store(Interpolated([&](double s) { return clamped(linearAt(s)); }), slot, pieces))
                return false;
            for (int check = 0; check <= kChecks; ++check) {
                const double s = -1 + 2.0 * check / kChecks;
                if (!(std::abs(Fitted(pieces, slot, s) - clamped(linearAt(s))) <= LevelPieces::kTolerance))
                    return false;
            }
        }
    return true;
}
