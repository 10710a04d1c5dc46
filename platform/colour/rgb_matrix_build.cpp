// Building the matrix transform from the profiles' own curves and colorants, then
// checking it against LittleCMS before it is trusted.
#include "platform/colour/rgb_matrix.h"

#include "platform/colour/lcms_limits.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <memory>
#include <vector>

namespace {

using Matrix3 = std::array<std::array<double, 3>, 3>;

// Red, green and blue colorants as columns: linear RGB to XYZ (D50, as profiles keep
// them); false when a tag is missing.
bool ColorantsOf(cmsHPROFILE profile, Matrix3& colorants)
{
    const cmsTagSignature tags[3] = {cmsSigRedColorantTag, cmsSigGreenColorantTag, cmsSigBlueColorantTag};
    for (int column = 0; column < 3; ++column) {
        // The tag's data stays owned by the profile, so it is read here and not freed.
        const auto* xyz = static_cast<const cmsCIEXYZ*>(cmsReadTag(profile, tags[column]));
        if (!xyz)
            return false;
        colorants[0][column] = xyz->X;
        colorants[1][column] = xyz->Y;
        colorants[2][column] = xyz->Z;
    }
    return true;
}

// The inverse as cofactors over the determinant. The result must be a different object from `a`,
// which is still read while the result is written; on false it is left untouched.
bool Inverted(const Matrix3& a, Matrix3& inverse)
{
    const double det = a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) -
                       a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
                       a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
    // A NaN determinant would pass the size test, since every comparison with NaN is false, so
    // finiteness is tested first.
    if (!std::isfinite(det) || std::abs(det) < 1e-9)
        return false;
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column) {
            // Row and column are swapped to transpose the cofactors, and the cyclic indices carry
            // the sign. For row 0, column 1 they give a[2][1] * a[0][2] - a[2][2] * a[0][1],
            // already the negated minor.
            const int r0 = (column + 1) % 3, r1 = (column + 2) % 3, c0 = (row + 1) % 3, c1 = (row + 2) % 3;
            inverse[row][column] = (a[r0][c0] * a[r1][c1] - a[r0][c1] * a[r1][c0]) / det;
        }
    return true;
}

bool HasAny(cmsHPROFILE profile, std::initializer_list<cmsTagSignature> tags)
{
    for (const cmsTagSignature tag : tags)
        if (cmsIsTag(profile, tag))
            return true;
    return false;
}

// The three curves; false when one is missing or black is not at zero (black point
// compensation would then move it).
bool CurvesOf(cmsHPROFILE profile, const cmsToneCurve* (&curves)[3])
{
    const cmsTagSignature tags[3] = {cmsSigRedTRCTag, cmsSigGreenTRCTag, cmsSigBlueTRCTag};
    for (int channel = 0; channel < 3; ++channel) {
        // The curves belong to the profile and are usable only while it stays open.
        curves[channel] = static_cast<const cmsToneCurve*>(cmsReadTag(profile, tags[channel]));
        if (!curves[channel] || cmsEvalToneCurveFloat(curves[channel], 0) != 0)
            return false;
    }
    return true;
}

// The path is source curve, then source colorants to XYZ, then XYZ to the display's linear RGB,
// then the display's curve reversed. A curve that cannot be reversed ends this with `transform`
// partly filled, so its contents count only on true.
bool Fill(cmsHPROFILE source, cmsHPROFILE display, RgbMatrix& transform)
{
    const cmsToneCurve* from[3];
    const cmsToneCurve* to[3];
    Matrix3 sourceColorants, displayColorants, toDisplay;
    if (!CurvesOf(source, from) || !CurvesOf(display, to) || !ColorantsOf(source, sourceColorants) ||
        !ColorantsOf(display, displayColorants) || !Inverted(displayColorants, toDisplay))
        return false;
    double brightest[3] = {};  // per source channel, its most linear light
    for (int column = 0; column < 3; ++column) {
        double matrix[3] = {};
        for (int row = 0; row < 3; ++row)
            for (int k = 0; k < 3; ++k)
                matrix[row] += toDisplay[row][k] * sourceColorants[k][column];
        for (int level = 0; level < 256; ++level) {
            const float linear = cmsEvalToneCurveFloat(from[column], level / 255.0f);
            brightest[column] = std::max<double>(brightest[column], std::abs(linear));
            // Adding the three source channels' shares gives a pixel's linear display values
            // without multiplying.
            for (int row = 0; row < 3; ++row)
                transform.shares[column][level][row] = static_cast<float>(matrix[row] * linear);
            const auto bits = std::bit_cast<std::uint32_t>(linear);
            // The float's bytes go to separate 256-entry tables, lowest byte first: 1.0f is
            // 0x3F800000, so planes 0 to 3 get 0, 0, 0x80 and 0x3F.
            for (int byte = 0; byte < 4; ++byte)
                transform.linearBytes[column][byte][level] = static_cast<std::uint8_t>(bits >> (8 * byte));
        }
        for (int row = 0; row < 3; ++row)
            transform.weights[row][column] = static_cast<float>(matrix[row]);
    }
    // Every sum below 2^kBrightest, as the pieces need.
    transform.piecesFit = true;
    for (int row = 0; row < 3; ++row) {
        double sum = 0;
        for (int column = 0; column < 3; ++column)
            sum += std::abs(transform.weights[row][column]) * brightest[column];
        transform.piecesFit = transform.piecesFit && sum < (1 << LevelPieces::kBrightest);
    }
    for (int channel = 0; channel < 3; ++channel) {
        const LcmsToneCurve inverse(cmsReverseToneCurve(to[channel]));
        if (!inverse)
            return false;
        const auto levelOf = [&inverse](double linear) {
            return 255.0 * cmsEvalToneCurveFloat(inverse.get(), static_cast<float>(linear));
        };
        // Each entry the level of its span's geometric middle.
        auto& encode = transform.encode[channel];
        for (std::size_t entry = 0; entry < RgbMatrix::kEncodeEntries; ++entry) {
            // An entry's number is the upper bits of a positive float, less a bias. Such floats
            // sort as their bit patterns do, so neighbouring entries cover adjoining spans,
            // narrower towards zero.
            const auto bits = static_cast<std::uint32_t>(entry + RgbMatrix::kIndexBias) << RgbMatrix::kIndexShift;
            const double low = std::bit_cast<float>(bits), high = std::bit_cast<float>(bits + (1u << RgbMatrix::kIndexShift));
            // The last entry takes linear 1.0 itself, so full light gets the curve's own end value
            // and not that of a point beside it.
            const double level = levelOf(entry + 1 == RgbMatrix::kEncodeEntries ? 1.0 : std::sqrt(low * high));
            // Clamping lets NaN through and rounding it has no defined result, so anything not
            // finite becomes 0 first.
            encode[entry] = static_cast<std::uint8_t>(std::lround(std::isfinite(level) ? std::clamp(level, 0.0, 255.0) : 0.0));
        }
        // The fit is called before the flag is tested, so each channel's pieces are attempted even
        // after an earlier one failed. A failed fit clears only piecesFit; the build goes on.
        transform.piecesFit = FitLevelPieces(levelOf, transform.levelPieces[channel]) && transform.piecesFit;
    }
    return true;
}

// Within a level of LittleCMS's rounded result everywhere on a 17^3 grid of colours.
bool Agrees(const RgbMatrix& transform, cmsHTRANSFORM floatTransform)
{
    constexpr int kNodes = 17;
    std::vector<std::uint8_t> pixels;
    std::vector<float> expected;
    for (int r = 0; r < kNodes; ++r)
        for (int g = 0; g < kNodes; ++g)
            for (int b = 0; b < kNodes; ++b)
                for (const int node : {r, g, b}) {
                    // Nodes are spread over 0 to 255 with rounding: node 1 gives 263 / 16 = 16,
                    // node 8 gives 128 and node 16 gives 255, so both ends are tested.
                    const auto level = static_cast<std::uint8_t>((node * 255 + kNodes / 2) / (kNodes - 1));
                    pixels.push_back(level);
                    expected.push_back(level / 255.0f);
                }
    const std::size_t count = pixels.size() / 3;
    // Converted in place, so the transform must take and give three floats per pixel.
    cmsDoTransform(floatTransform, expected.data(), expected.data(), static_cast<cmsUInt32Number>(count));
    ApplyRgbMatrixScalar(transform, pixels.data(), count);
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        const float level = 255.0f * std::clamp(expected[i], 0.0f, 1.0f);  // NaN stays NaN: no agreement
        // LittleCMS's value is unrounded here, hence 1.5: against 100.4, levels 99 to 101 pass and
        // 98 or 102 fail. The negated test also rejects NaN.
        if (!(std::abs(level - pixels[i]) < 1.5f))
            return false;
    }
    return true;
}

}  // namespace

// True only when the matrix may stand in for `floatTransform`, which must come from the same
// profiles and intent. Absolute colorimetric is refused because it also scales by the white
// points, which the matrix leaves out.
bool BuildRgbMatrix(cmsHPROFILE source, cmsHPROFILE display, cmsUInt32Number intent, cmsHTRANSFORM floatTransform,
                    RgbMatrix& transform)
{
    // Tables for any intent would take the place of the matrix.
    const bool plain = cmsGetColorSpace(source) == cmsSigRgbData && cmsGetColorSpace(display) == cmsSigRgbData &&
                       cmsIsMatrixShaper(source) && cmsIsMatrixShaper(display) &&
                       intent != INTENT_ABSOLUTE_COLORIMETRIC &&
                       !HasAny(source, {cmsSigAToB0Tag, cmsSigAToB1Tag, cmsSigAToB2Tag, cmsSigDToB0Tag,
                                        cmsSigDToB1Tag, cmsSigDToB2Tag}) &&
                       !HasAny(display, {cmsSigBToA0Tag, cmsSigBToA1Tag, cmsSigBToA2Tag, cmsSigBToD0Tag,
                                         cmsSigBToD1Tag, cmsSigBToD2Tag});
    // The order matters: the comparison runs the transform that Fill has just completed.
    return plain && Fill(source, display, transform) && Agrees(transform, floatTransform);
}
