// Checking a profile once, when it is read: the memory bound, the colour space and
// class, a transform LittleCMS can build from it, and whether it is sRGB in effect.
#include "platform/colour/colour_profile.h"

#include "platform/colour/lcms_limits.h"

#include <lcms2_plugin.h>

#include <array>
#include <cstdlib>
#include <new>

namespace {

// The header's signatures are whatever the file says: compared as numbers, since a
// value outside LittleCMS's enumerations is no valid value of their types.
bool UsableClass(std::uint32_t deviceClass)
{
    return deviceClass == cmsSigInputClass || deviceClass == cmsSigDisplayClass ||
           deviceClass == cmsSigOutputClass || deviceClass == cmsSigColorSpaceClass;
}

bool ModelOf(std::uint32_t space, ColourModel& model)
{
    switch (space) {
    case cmsSigRgbData: model = ColourModel::Rgb; return true;
    case cmsSigGrayData: model = ColourModel::Gray; return true;
    case cmsSigCmykData: model = ColourModel::Cmyk; return true;
    default: return false;
    }
}

// The header's raw signature at `offset`, big-endian as ICC stores it.
std::uint32_t Signature(const std::vector<std::uint8_t>& bytes, std::size_t offset)
{
    return std::uint32_t{bytes[offset]} << 24 | std::uint32_t{bytes[offset + 1]} << 16 |
           std::uint32_t{bytes[offset + 2]} << 8 | bytes[offset + 3];
}
constexpr std::size_t kClassOffset = 12;
constexpr std::size_t kColourSpaceOffset = 16;
constexpr std::size_t kHeaderSize = 128;

std::string DescriptionOf(cmsHPROFILE profile)
{
    std::array<char, 256> text{};
    cmsGetProfileInfoASCII(profile, cmsInfoDescription, "en", "US", text.data(), text.size());
    text.back() = '\0';
    return text.data();
}

std::string DigestOf(const LcmsContext& context, const std::vector<std::uint8_t>& bytes)
{
    cmsHANDLE md5 = cmsMD5alloc(context.Get());
    if (!md5)
        return {};
    cmsMD5add(md5, bytes.data(), static_cast<cmsUInt32Number>(bytes.size()));
    cmsProfileID id;
    cmsMD5finish(&id, md5);
    static const char digits[] = "0123456789abcdef";
    std::string key;
    for (const cmsUInt8Number byte : id.ID8) {
        key += digits[byte >> 4];
        key += digits[byte & 15];
    }
    return key;
}

// Test colours every 15 levels per channel: the grid a matrix or table profile that
// differs from sRGB anywhere visible differs on too, at the cost of 5832 pixels.
bool MapsSrgbToItself(const LcmsContext& context, cmsHPROFILE profile, int intent)
{
    LcmsProfile srgb(cmsCreate_sRGBProfileTHR(context.Get()));
    if (!srgb)
        return false;
    // Unoptimised: for 5832 pixels LittleCMS would otherwise sample a table of its own
    // first (35 ms for a lookup-table profile), which strays from its exact colours.
    LcmsTransform transform(cmsCreateTransformTHR(context.Get(), profile, TYPE_RGB_8, srgb.get(), TYPE_RGB_8,
                                                  ChooseIntent(profile, srgb.get(), intent),
                                                  kLcmsTransformFlags | cmsFLAGS_NOOPTIMIZE | cmsFLAGS_NOCACHE));
    if (!transform)
        return false;
    constexpr int kSteps = 18;
    std::array<std::uint8_t, kSteps * kSteps * kSteps * 3> before, after;
    std::size_t at = 0;
    for (int r = 0; r < kSteps; ++r)
        for (int g = 0; g < kSteps; ++g)
            for (int b = 0; b < kSteps; ++b)
                for (const int level : {r, g, b})
                    before[at++] = static_cast<std::uint8_t>(level * 15);
    cmsDoTransform(transform.get(), before.data(), after.data(), kSteps * kSteps * kSteps);
    // sRGB profiles as cameras, phones and desktops ship them store sRGB's curve as a
    // table, a level off LittleCMS's own here and there: still sRGB, nothing to convert.
    for (std::size_t i = 0; i < before.size(); ++i)
        if (std::abs(int{before[i]} - int{after[i]}) > 1)
            return false;
    return true;
}

// Whether LittleCMS can build a transform from the profile to sRGB at all: tags are
// read only when a transform needs them, so a broken one shows here.
bool Transforms(const LcmsContext& context, cmsHPROFILE profile, ColourModel model, int intent)
{
    LcmsProfile srgb(cmsCreate_sRGBProfileTHR(context.Get()));
    if (!srgb)
        return false;
    const cmsUInt32Number format = model == ColourModel::Rgb    ? TYPE_RGB_8
                                   : model == ColourModel::Gray ? TYPE_GRAY_8
                                                                : TYPE_CMYK_8;
    return LcmsTransform(cmsCreateTransformTHR(context.Get(), profile, format, srgb.get(), TYPE_RGB_8,
                                               ChooseIntent(profile, srgb.get(), intent),
                                               kLcmsTransformFlags | cmsFLAGS_NOOPTIMIZE | cmsFLAGS_NOCACHE)) !=
           nullptr;
}

std::shared_ptr<const ColourProfile> Checked(std::vector<std::uint8_t> bytes)
{
    if (bytes.empty() || bytes.size() > ColourProfile::kMaxBytes)
        return nullptr;
    const LcmsContext context;
    const LcmsProfile profile = OpenLcmsProfile(context, bytes);
    ColourModel model;
    if (!profile || bytes.size() < kHeaderSize || !UsableClass(Signature(bytes, kClassOffset)) ||
        !ModelOf(Signature(bytes, kColourSpaceOffset), model))
        return nullptr;
    const cmsUInt32Number headerIntent = cmsGetHeaderRenderingIntent(profile.get());
    const int intent = headerIntent <= INTENT_ABSOLUTE_COLORIMETRIC ? static_cast<int>(headerIntent) : 0;
    bool srgb = false;
    if (model == ColourModel::Rgb) {
        srgb = MapsSrgbToItself(context, profile.get(), intent);
        // A failed check may be a profile LittleCMS cannot transform at all.
        if (!srgb && !Transforms(context, profile.get(), model, intent))
            return nullptr;
    } else if (!Transforms(context, profile.get(), model, intent)) {
        return nullptr;
    }
    std::string key = DigestOf(context, bytes);
    if (key.empty())
        return nullptr;
    std::string name = DescriptionOf(profile.get());
    return std::make_shared<const ColourProfile>(std::move(bytes), model, std::move(name), srgb, intent,
                                                 std::move(key));
}

// A profile LittleCMS makes, read back from its bytes like an embedded one.
std::shared_ptr<const ColourProfile> BuiltIn(cmsHPROFILE (*make)(cmsContext))
try {
    const LcmsContext context;
    if (!context.Get())
        return nullptr;
    const LcmsProfile profile(make(context.Get()));
    cmsUInt32Number size = 0;
    if (!profile || !cmsSaveProfileToMem(profile.get(), nullptr, &size))
        return nullptr;
    std::vector<std::uint8_t> bytes(size);
    if (!cmsSaveProfileToMem(profile.get(), bytes.data(), &size))
        return nullptr;
    return Checked(std::move(bytes));
} catch (const std::bad_alloc&) {
    return nullptr;
}

cmsHPROFILE MakeAdobeRgb(cmsContext context)
{
    const cmsCIExyY d65 = {0.3127, 0.3290, 1.0};
    const cmsCIExyYTRIPLE primaries = {{0.64, 0.33, 1.0}, {0.21, 0.71, 1.0}, {0.15, 0.06, 1.0}};
    cmsToneCurve* gamma = cmsBuildGamma(context, 563.0 / 256.0);
    if (!gamma)
        return nullptr;
    cmsToneCurve* curves[3] = {gamma, gamma, gamma};
    cmsHPROFILE profile = cmsCreateRGBProfileTHR(context, &d65, &primaries, curves);
    cmsFreeToneCurve(gamma);
    cmsMLU* description = cmsMLUalloc(context, 1);
    const bool named = profile && description && cmsMLUsetASCII(description, "en", "US", "Adobe RGB (1998)") &&
                       cmsWriteTag(profile, cmsSigProfileDescriptionTag, description);
    if (description)
        cmsMLUfree(description);
    if (!named && profile) {
        cmsCloseProfile(profile);
        return nullptr;
    }
    return profile;
}

}  // namespace

std::shared_ptr<const ColourProfile> ColourProfile::FromIcc(std::vector<std::uint8_t> bytes)
{
    try {
        return Checked(std::move(bytes));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

std::shared_ptr<const ColourProfile> ColourProfile::Srgb()
{
    static const std::shared_ptr<const ColourProfile> srgb = BuiltIn(cmsCreate_sRGBProfileTHR);
    return srgb;
}

std::shared_ptr<const ColourProfile> ColourProfile::AdobeRgb()
{
    static const std::shared_ptr<const ColourProfile> adobe = BuiltIn(MakeAdobeRgb);
    return adobe;
}

std::string IccDescription(const std::vector<std::uint8_t>& bytes)
{
    if (bytes.empty() || bytes.size() > ColourProfile::kMaxBytes)
        return {};
    try {
        const LcmsContext context;
        const LcmsProfile profile = OpenLcmsProfile(context, bytes);
        return profile ? DescriptionOf(profile.get()) : std::string();
    } catch (const std::bad_alloc&) {
        return {};
    }
}
