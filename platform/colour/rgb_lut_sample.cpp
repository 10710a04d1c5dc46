// Building the lookup table: the shaper from the transform's response to grays, then
// the grid sampled at the inputs the shaper puts on its nodes.
#include "platform/colour/rgb_lut.h"
#include "platform/colour/rgb_processor.h"

#include <algorithm>
#include <cmath>

namespace {

// Runs a LittleCMS transform over a grid of colours and turns the results into the tables of an
// RgbLut. One array of 256 shaped positions gives both each level's place among the nodes and,
// inverted, the inputs sampled at those nodes; the two must agree or colours would be read from
// the wrong place. Grid entries hold linear light as 16-bit integers, and the encode tables and
// fitted pieces take that light back to display levels. The grid has to be filled before the
// tetrahedra, which copy their corners from it.
constexpr int kNodes = RgbLut::kGrid;

float Clamped(float value)
{
    return value > 0 ? (value < 1 ? value : 1) : 0;  // NaN too becomes 0
}

// Where each input level lies along the shaped axis (0 .. 1), strictly increasing.
// The transform's mean output for the gray of that level, made monotone, is the
// curve; a share of the plain level keeps it rising where the response is flat.
void ShapedLevels(cmsHTRANSFORM transform, RgbLutNodes nodes, std::array<double, 256>& shaped)
{
    if (nodes == RgbLutNodes::Even) {
        for (int level = 0; level < 256; ++level)
            shaped[level] = level / 255.0;
        return;
    }
    std::array<float, 256 * 3> grays, outputs;
    for (int level = 0; level < 256; ++level)
        std::fill_n(&grays[level * 3], 3, static_cast<float>(level) / 255.0f);
    cmsDoTransform(transform, grays.data(), outputs.data(), 256);
    std::array<double, 256> response;
    double highest = 0;
    for (int level = 0; level < 256; ++level) {
        const float* rgb = &outputs[level * 3];
        // The running maximum makes the curve monotone: a level whose output dips below an earlier
        // one repeats the earlier value.
        highest = std::max(highest, (Clamped(rgb[0]) + Clamped(rgb[1]) + Clamped(rgb[2])) / 3.0);
        response[level] = highest;
    }
    const double range = response[255] - response[0];
    constexpr double kFollow = 0.75;
    // Also keeps the divisor below well away from zero; a flatter response falls back to even
    // spacing.
    const bool follows = range > 0.25;
    for (int level = 0; level < 256; ++level) {
        const double plain = level / 255.0;
        // The plain share adds at least 0.25 / 255 per level, so neighbours never coincide and
        // NodeInputs can divide by their difference. Level 51 with half the response range gives
        // 0.75 * 0.5 + 0.25 * 0.2 = 0.425.
        shaped[level] = follows ? kFollow * (response[level] - response[0]) / range + (1 - kFollow) * plain : plain;
    }
    shaped[255] = 1;
}

// The input (0 .. 1) the shaper takes to each grid node.
std::array<float, kNodes> NodeInputs(const std::array<double, 256>& shaped)
{
    std::array<float, kNodes> inputs{};
    int level = 0;
    for (int node = 0; node < kNodes; ++node) {
        const double target = static_cast<double>(node) / (kNodes - 1);
        // Targets rise with the node, so the search carries on from the last level; stopping at
        // 254 keeps level + 1 inside the table. With even spacing, target 0.5 stops at level 127,
        // halfway to 128, giving 127.5 / 255 = 0.5.
        while (level < 254 && shaped[level + 1] < target)
            ++level;
        const double span = shaped[level + 1] - shaped[level];
        const double within = std::clamp((target - shaped[level]) / span, 0.0, 1.0);
        inputs[node] = static_cast<float>((level + within) / 255.0);
    }
    return inputs;
}

// The sRGB curve undone, its straight part continued below 0 and its power above 1.
double Linear(double encoded)
{
    return encoded < 0.04045 ? encoded / 12.92 : std::pow((encoded + 0.055) / 1.055, 2.4);
}

// The inverse of Linear, with the straight part likewise taking negative light, which a fractional
// power could not.
double Encoded(double linear)
{
    return linear < 0.0031308 ? linear * 12.92 : 1.055 * std::pow(linear, 1 / 2.4) - 0.055;
}

// Every node's six tetrahedra, their corners beside each other.
void GatherTetrahedra(RgbLut& lut)
{
    lut.tetrahedra.resize(lut.grid.size() * RgbLut::kTetrahedraPerNode + 1);
    RgbLut::Tetrahedron* into = lut.tetrahedra.data();
    constexpr int strides[3] = {kNodes * kNodes, kNodes, 1};
    for (int r = 0; r < kNodes; ++r)
        for (int g = 0; g < kNodes; ++g)
            for (int b = 0; b < kNodes; ++b) {
                // The cell's corners by 4 * red + 2 * green + blue of their steps.
                const int steps[3] = {r + 1 < kNodes ? strides[0] : 0, g + 1 < kNodes ? strides[1] : 0,
                                      b + 1 < kNodes ? 1 : 0};
                const RgbLut::Entry* corners[8];
                for (int corner = 0; corner < 8; ++corner)
                    corners[corner] = &lut.grid[r * strides[0] + g * strides[1] + b + (corner >> 2) * steps[0] +
                                                (corner >> 1 & 1) * steps[1] + (corner & 1) * steps[2]];
                for (int tetrahedron = 0; tetrahedron < RgbLut::kTetrahedraPerNode; ++tetrahedron, ++into) {
                    // The leading axis, and the trailing one: the later of the others, or the earlier.
                    const int leads = tetrahedron / 2, others[2] = {leads == 0 ? 1 : 0, leads == 2 ? 1 : 2};
                    const int trails = others[tetrahedron % 2 == 0 ? 1 : 0];
                    // A path from the node to the opposite corner, one axis at a time: first the
                    // leading axis, then everything but the trailing one. Tetrahedron 3 has leads
                    // 1 and trails 0, so it visits corners 0, 2, 3 and 7.
                    const RgbLut::Entry* const path[4] = {corners[0], corners[4 >> leads], corners[7 - (4 >> trails)],
                                                          corners[7]};
                    for (int corner = 0; corner < 4; ++corner)
                        for (int channel = 0; channel < 3; ++channel)
                            into->values[channel * 4 + corner] = (*path[corner])[channel];
                }
            }
}

}  // namespace

// `transform` takes and gives float RGB and always shapes the axis; when `linear` is given, its
// own transform samples the grid and its inverse curves do the encoding. Without it, the output is
// treated as sRGB encoded.
void SampleRgbLut(cmsHTRANSFORM transform, RgbLutNodes nodes, RgbLut& lut, const RgbLutLinearLight* linear)
{
    std::array<double, 256> shaped;
    ShapedLevels(transform, nodes, shaped);
    constexpr int one = 1 << RgbLut::kFractionBits;
    constexpr std::uint32_t strides[3] = {kNodes * kNodes, kNodes, 1};
    for (int level = 0; level < 256; ++level) {
        const double position = shaped[level] * (kNodes - 1);
        // Level 255 sits on the last node; it is put in the last cell with a fraction of exactly
        // `one`, so that cell's upper neighbour still exists.
        const int cell = std::min(static_cast<int>(position), kNodes - 2);
        const auto fraction = static_cast<std::uint32_t>(std::lround((position - cell) * one));
        for (int channel = 0; channel < 3; ++channel) {
            const std::uint32_t offset = cell * strides[channel], within = std::min<std::uint32_t>(fraction, one);
            // The offsets are already multiplied by their axis's stride, so the three channels'
            // offsets add up to a grid index.
            lut.axis[channel][level] = offset << RgbLut::kAxisShift | within;
        }
        // Rounded before it is split, so a fraction that rounds up to a whole carries into the
        // node. Here level 255 gets the last node itself, not the cell before it.
        const long steps = std::lround(position * (1 << RgbLut::kByteFractionBits));
        lut.nodeBytes[RgbLut::kNode][level] = static_cast<std::uint8_t>(steps >> RgbLut::kByteFractionBits);
        lut.nodeBytes[RgbLut::kFraction][level] = static_cast<std::uint8_t>(steps);
    }

    const std::array<float, kNodes> inputs = NodeInputs(shaped);
    constexpr std::size_t kEntries = std::size_t{kNodes} * kNodes * kNodes;
    std::vector<float> samples(kEntries * 3);
    std::size_t at = 0;
    for (int r = 0; r < kNodes; ++r)
        for (int g = 0; g < kNodes; ++g)
            for (int b = 0; b < kNodes; ++b) {
                // Red varies slowest and blue fastest, matching the strides used for the axis
                // offsets and the tetrahedra.
                samples[at++] = inputs[r];
                samples[at++] = inputs[g];
                samples[at++] = inputs[b];
            }
    cmsDoTransform(linear ? linear->floatTransform : transform, samples.data(), samples.data(),
                   static_cast<cmsUInt32Number>(kEntries));
    lut.grid.resize(kEntries);
    constexpr double unit = 1 << RgbLut::kLinearBits;
    for (std::size_t entry = 0; entry < kEntries; ++entry)
        for (int channel = 0; channel < 3; ++channel) {
            const double output = samples[entry * 3 + channel];
            const double stored = (linear ? output : Linear(output)) * unit - RgbLut::kLinearOffset;
            // The self-comparison catches NaN, which std::clamp would pass on to lround. Light
            // outside 0 to 1 is kept as far as 16 bits reach, and clipped only on encoding.
            const double kept = stored == stored ? std::clamp(stored, -32768.0, 32767.0) : -32768.0;  // NaN as -0.5
            lut.grid[entry][channel] = static_cast<std::int16_t>(std::lround(kept));
        }
    // Drops tetrahedra left from an earlier fill, which would no longer match the grid.
    lut.tetrahedra.clear();
    if (HasColourAvx512())
        GatherTetrahedra(lut);
    // Curves are compared by pointer: equal curves held in separate objects still get three
    // tables.
    lut.oneCurve = !linear || (linear->inverses[0] == linear->inverses[1] && linear->inverses[0] == linear->inverses[2]);
    const int curves = lut.oneCurve ? 1 : 3;
    lut.encode.resize(curves * RgbLut::kEncodeEntries);
    for (int channel = 0; channel < 3; ++channel)
        lut.encodeAt[channel] = static_cast<std::uint32_t>(lut.oneCurve ? 0 : channel * RgbLut::kEncodeEntries);
    lut.piecesFit = true;
    for (int channel = 0; channel < curves; ++channel) {
        const cmsToneCurve* inverse = linear ? linear->inverses[channel] : nullptr;
        const auto level = [inverse](double light) {
            return 255 * (inverse ? cmsEvalToneCurveFloat(inverse, static_cast<float>(light)) : Encoded(light));
        };
        std::uint8_t* encode = &lut.encode[lut.encodeAt[channel]];
        // The index is light in steps of 1 / unit. For the sRGB curve, light 0.5 encodes to
        // 0.7354, times 255 is 187.5, stored as 188.
        for (std::size_t light = 0; light < RgbLut::kEncodeEntries; ++light)
            encode[light] = static_cast<std::uint8_t>(std::lround(std::clamp(level(light / unit), 0.0, 255.0)));
        // The call stands before the && so that every curve's pieces are fitted even after one has
        // failed.
        lut.piecesFit = FitLevelPieces(level, lut.encodePieces[channel]) && lut.piecesFit;
        // A piece is half an octave, numbered by a float's exponent and top mantissa bit: 1.0 has
        // exponent 127 and so piece 254, found at 254 & 63 = 62. Copying from the darkest piece on
        // puts that one in slot 0 of its channel's run.
        constexpr int kDarkestPiece = 2 * (127 - LevelPieces::kOctaves);
        for (int power = 0; power < 3; ++power)
            for (int piece = 0; piece < RgbLut::kPieceSlots; ++piece)
                lut.piecesByChannel[power][RgbLut::kPieceSlots * channel + piece] =
                    lut.encodePieces[channel].byPower[power][(kDarkestPiece + piece) & 63];
    }
}
