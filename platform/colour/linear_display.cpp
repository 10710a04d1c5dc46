/*
 * Opens a display profile and turns it into one whose transforms end in linear light, keeping the
 * inverses of its own curves on the side. A profile passes only as matrix-based RGB, free of
 * output tables, with three curves that can be inverted. The order matters: curves are checked,
 * compared and reversed while the profile still holds them, and only then are straight ones
 * written over them. A failure at any step returns an empty LinearDisplay.
 */
#include "platform/colour/linear_display.h"

#include <cmath>

namespace {

constexpr std::array<cmsTagSignature, 3> kCurveTags = {cmsSigRedTRCTag, cmsSigGreenTRCTag, cmsSigBlueTRCTag};
constexpr int kChecks = 4096;

// cmsIsMatrixShaper only asks whether the matrix and curve tags exist. LittleCMS prefers output
// tables where a profile has both, and straight curves would then change nothing.
bool HasTables(cmsHPROFILE profile)
{
    for (const cmsTagSignature tag : {cmsSigBToA0Tag, cmsSigBToA1Tag, cmsSigBToA2Tag, cmsSigBToD0Tag, cmsSigBToD1Tag,
                                      cmsSigBToD2Tag})
        if (cmsIsTag(profile, tag))
            return true;
    return false;
}

float At(const cmsToneCurve* curve, int check)
{
    return cmsEvalToneCurveFloat(curve, static_cast<float>(check) / kChecks);
}

// From 0 to 1, so its inverse is one (not a log curve, say, flat at its white). A
// 16-bit table's values repeat for a few checks, and its darkest ones round to 0
// together; flat for longer than a level elsewhere, the inverse is not one.
bool Rises(const cmsToneCurve* curve)
{
    constexpr int kLongestFlat = kChecks / 256;
    constexpr float kToe = 1e-4f;
    float below = 0;
    int flat = 0;
    for (int check = 0; check <= kChecks; ++check) {
        const float value = At(curve, check);
        // Values up to kToe reset the run, so a toe rounded to 0 never counts as flat.
        flat = value == below && value > kToe ? flat + 1 : 0;
        if ((check == 0 && value != 0) || value < below || flat > kLongestFlat)
            return false;
        below = value;
    }
    return std::abs(below - 1) < 1e-4f;
}

bool Same(const cmsToneCurve* a, const cmsToneCurve* b)
{
    for (int check = 0; check <= kChecks; ++check)
        if (At(a, check) != At(b, check))
            return false;
    return true;
}

}  // namespace

std::array<const cmsToneCurve*, 3> LinearDisplay::Inverses() const
{
    // Borrowed pointers, valid only as long as this object's curves.
    const cmsToneCurve* first = inverses[0].get();
    return {first, inverses[1] ? inverses[1].get() : first, inverses[2] ? inverses[2].get() : first};
}

LinearDisplay LinearDisplayOf(const LcmsContext& context, const std::vector<std::uint8_t>& bytes)
{
    LinearDisplay linear{OpenLcmsProfile(context, bytes), {}};
    cmsHPROFILE profile = linear.profile.get();
    if (!profile || cmsGetColorSpace(profile) != cmsSigRgbData || !cmsIsMatrixShaper(profile) || HasTables(profile))
        return {};
    std::array<const cmsToneCurve*, 3> curves;
    for (int channel = 0; channel < 3; ++channel) {
        curves[channel] = static_cast<const cmsToneCurve*>(cmsReadTag(profile, kCurveTags[channel]));
        if (!curves[channel] || !Rises(curves[channel]))
            return {};
    }
    const bool one = Same(curves[0], curves[1]) && Same(curves[0], curves[2]);
    // Inverses left null here tell Inverses() to repeat the first.
    for (int channel = 0; channel < (one ? 1 : 3); ++channel) {
        // `curves` point into the profile's own tags, which cmsWriteTag replaces below.
        linear.inverses[channel].reset(cmsReverseToneCurve(curves[channel]));
        if (!linear.inverses[channel])
            return {};
    }
    const LcmsToneCurve straight(cmsBuildGamma(context.Get(), 1.0));
    bool written = bool(straight);
    for (const cmsTagSignature tag : kCurveTags)
        written = written && cmsWriteTag(profile, tag, straight.get());
    if (!written)
        return {};
    return linear;
}
