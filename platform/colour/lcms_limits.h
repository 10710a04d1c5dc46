#pragma once
// LittleCMS within limits of our own: each context counts its allocations and refuses
// those beyond a budget, and keeps its errors silent (a broken profile is an ordinary
// outcome here). Handles free themselves; a context outlives what was made in it.
#include <lcms2.h>

#include <cstdint>
#include <memory>
#include <vector>

class LcmsContext {
public:
    // What one context may hold at once: a profile and a transform or two.
    static constexpr std::size_t kBudgetBytes = std::size_t{64} << 20;

    LcmsContext();
    ~LcmsContext();
    LcmsContext(const LcmsContext&) = delete;
    LcmsContext& operator=(const LcmsContext&) = delete;

    // nullptr when LittleCMS could not make the context.
    cmsContext Get() const { return context_; }

    struct Budget;

private:
    std::unique_ptr<Budget> budget_;
    cmsContext context_ = nullptr;
};

struct LcmsProfileCloser {
    void operator()(void* profile) const { cmsCloseProfile(profile); }
};
using LcmsProfile = std::unique_ptr<void, LcmsProfileCloser>;

struct LcmsTransformDeleter {
    void operator()(void* transform) const { cmsDeleteTransform(transform); }
};
using LcmsTransform = std::unique_ptr<void, LcmsTransformDeleter>;

struct LcmsToneCurveFree {
    void operator()(cmsToneCurve* curve) const { cmsFreeToneCurve(curve); }
};
using LcmsToneCurve = std::unique_ptr<cmsToneCurve, LcmsToneCurveFree>;

// The bytes as a profile of `context`; null when LittleCMS refuses them.
LcmsProfile OpenLcmsProfile(const LcmsContext& context, const std::vector<std::uint8_t>& bytes);

// Black point compensation for every transform: a press profile's black (the darkest
// ink) becomes the display's black instead of a grey cut off at the shadows. A
// matrix profile's black is already zero, so it changes nothing there.
inline constexpr cmsUInt32Number kLcmsTransformFlags = cmsFLAGS_BLACKPOINTCOMPENSATION;

// The intent `wanted` (the source header's) when both profiles hold it, else
// perceptual, else relative colorimetric.
cmsUInt32Number ChooseIntent(cmsHPROFILE source, cmsHPROFILE display, int wanted);
