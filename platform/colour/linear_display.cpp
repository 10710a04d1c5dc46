#include "platform/colour/linear_display.h"

#include <array>
#include <cmath>

namespace {

constexpr std::array<cmsTagSignature, 3> kCurveTags = {cmsSigRedTRCTag, cmsSigGreenTRCTag, cmsSigBlueTRCTag};

bool HasTables(cmsHPROFILE profile)
{
    for (const cmsTagSignature tag : {cmsSigBToA0Tag, cmsSigBToA1Tag, cmsSigBToA2Tag, cmsSigBToD0Tag, cmsSigBToD1Tag,
                                      cmsSigBToD2Tag})
        if (cmsIsTag(profile, tag))
            return true;
    return false;
}

// The one curve of all three channels, rising from 0 to 1, so its inverse is one; null
// otherwise (a log curve, say, flat at its white).
const cmsToneCurve* OneCurveOf(cmsHPROFILE profile)
{
    std::array<const cmsToneCurve*, 3> curves;
    for (int channel = 0; channel < 3; ++channel) {
        curves[channel] = static_cast<const cmsToneCurve*>(cmsReadTag(profile, kCurveTags[channel]));
        if (!curves[channel])
            return nullptr;
    }
    // A 16-bit table's values repeat for a few checks, and its darkest ones round to
    // 0 together; flat for longer than a level elsewhere, the inverse is not one.
    constexpr int kChecks = 4096, kLongestFlat = kChecks / 256;
    constexpr float kToe = 1e-4f;
    float below = 0;
    int flat = 0;
    for (int check = 0; check <= kChecks; ++check) {
        const float level = static_cast<float>(check) / kChecks;
        const float red = cmsEvalToneCurveFloat(curves[0], level);
        if (red != cmsEvalToneCurveFloat(curves[1], level) || red != cmsEvalToneCurveFloat(curves[2], level))
            return nullptr;
        flat = red == below && red > kToe ? flat + 1 : 0;
        if ((check == 0 && red != 0) || red < below || flat > kLongestFlat)
            return nullptr;
        below = red;
    }
    return std::abs(below - 1) < 1e-4f ? curves[0] : nullptr;
}

}  // namespace

LinearDisplay LinearDisplayOf(const LcmsContext& context, const std::vector<std::uint8_t>& bytes)
{
    LinearDisplay linear{OpenLcmsProfile(context, bytes), nullptr};
    cmsHPROFILE profile = linear.profile.get();
    const cmsToneCurve* curve = profile && cmsGetColorSpace(profile) == cmsSigRgbData && cmsIsMatrixShaper(profile) &&
                                        !HasTables(profile)
                                    ? OneCurveOf(profile)
                                    : nullptr;
    if (curve)
        linear.inverse.reset(cmsReverseToneCurve(curve));
    const LcmsToneCurve straight(cmsBuildGamma(context.Get(), 1.0));
    bool written = linear.inverse && straight;
    for (const cmsTagSignature tag : kCurveTags)
        written = written && cmsWriteTag(profile, tag, straight.get());
    if (!written)
        return {};
    return linear;
}
