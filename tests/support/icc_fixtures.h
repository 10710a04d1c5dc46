#pragma once
// ICC profiles made with LittleCMS for the colour tests, the colour benchmark and the
// fuzzer's seeds: matrix profiles of the common wide gamuts, one that swaps red and
// green, one whose black is lifted, one with a curve for each channel, table-based RGB and CMYK ones (the RGB one also
// beside matrix tags), and a gray one. Header-only, so the benchmark
// can use it without the test support library.
#include <lcms2.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace icc_fixtures {

using Bytes = std::vector<std::uint8_t>;

// The profile's bytes, and the profile closed; empty when LittleCMS failed.
inline Bytes Saved(cmsHPROFILE profile, const char* description)
{
    Bytes bytes;
    if (!profile)
        return bytes;
    if (cmsMLU* text = cmsMLUalloc(nullptr, 1)) {
        cmsMLUsetASCII(text, "en", "US", description);
        cmsWriteTag(profile, cmsSigProfileDescriptionTag, text);
        cmsMLUfree(text);
    }
    cmsUInt32Number size = 0;
    if (cmsSaveProfileToMem(profile, nullptr, &size)) {
        bytes.resize(size);
        if (!cmsSaveProfileToMem(profile, bytes.data(), &size))
            bytes.clear();
    }
    cmsCloseProfile(profile);
    return bytes;
}

inline constexpr cmsCIExyY kD65 = {0.3127, 0.3290, 1.0};
inline constexpr cmsCIExyY kD50 = {0.3457, 0.3585, 1.0};

inline Bytes MatrixProfile(const char* name, const cmsCIExyY& white, const cmsCIExyYTRIPLE& primaries,
                           cmsToneCurve* curve)
{
    cmsToneCurve* curves[3] = {curve, curve, curve};
    cmsHPROFILE profile = curve ? cmsCreateRGBProfile(&white, &primaries, curves) : nullptr;
    cmsFreeToneCurve(curve);
    return Saved(profile, name);
}

inline cmsToneCurve* SrgbCurve()
{
    const cmsFloat64Number parameters[5] = {2.4, 1 / 1.055, 0.055 / 1.055, 1 / 12.92, 0.04045};
    return cmsBuildParametricToneCurve(nullptr, 4, parameters);
}

inline Bytes ProPhoto()
{
    return MatrixProfile("ProPhoto RGB", kD50, {{0.7347, 0.2653, 1}, {0.1596, 0.8404, 1}, {0.0366, 0.0001, 1}},
                         cmsBuildGamma(nullptr, 1.8));
}

inline Bytes DisplayP3()
{
    return MatrixProfile("Display P3", kD65, {{0.680, 0.320, 1}, {0.265, 0.690, 1}, {0.150, 0.060, 1}}, SrgbCurve());
}

// sRGB with its red and green primaries exchanged: (r, g, b) shows as (g, r, b).
inline Bytes SwappedRedGreen()
{
    return MatrixProfile("sRGB, red and green swapped", kD65, {{0.30, 0.60, 1}, {0.64, 0.33, 1}, {0.15, 0.06, 1}},
                         SrgbCurve());
}

// sRGB's primaries on a curve that starts above zero: a black point to compensate.
inline Bytes LiftedBlack()
{
    const cmsFloat64Number parameters[7] = {2.4, 1 / 1.055, 0.055 / 1.055, 1 / 12.92, 0.04045, 0.02, 0.02};
    return MatrixProfile("Lifted black", kD65, {{0.64, 0.33, 1}, {0.30, 0.60, 1}, {0.15, 0.06, 1}},
                         cmsBuildParametricToneCurve(nullptr, 5, parameters));
}

// A display calibrated channel by channel: Adobe RGB's primaries, each channel on a
// power curve of its own.
inline Bytes ThreeCurves()
{
    const cmsCIExyYTRIPLE primaries = {{0.64, 0.33, 1}, {0.21, 0.71, 1}, {0.15, 0.06, 1}};
    cmsToneCurve* curves[3] = {cmsBuildGamma(nullptr, 2.1), cmsBuildGamma(nullptr, 2.2), cmsBuildGamma(nullptr, 2.4)};
    cmsHPROFILE profile = curves[0] && curves[1] && curves[2] ? cmsCreateRGBProfile(&kD65, &primaries, curves) : nullptr;
    for (cmsToneCurve* curve : curves)
        cmsFreeToneCurve(curve);
    return Saved(profile, "Three curves");
}

// A CLUT stage of `inputs` channels sampled from `sample` (device values 0..1 to Lab),
// as the profile's A2B0 table: device to Lab through a grid, as a scanner's or a
// printer's profile is made.
using SampleFunction = void (*)(const double* device, cmsCIELab& lab);

inline Bytes TableProfile(const char* name, cmsColorSpaceSignature space, cmsProfileClassSignature deviceClass,
                          int inputs, int gridPoints, SampleFunction sample)
{
    cmsHPROFILE profile = cmsCreateProfilePlaceholder(nullptr);
    cmsPipeline* pipeline = cmsPipelineAlloc(nullptr, static_cast<cmsUInt32Number>(inputs), 3);
    cmsStage* grid = cmsStageAllocCLut16bit(nullptr, static_cast<cmsUInt32Number>(gridPoints),
                                            static_cast<cmsUInt32Number>(inputs), 3, nullptr);
    const auto sampler = [](const cmsUInt16Number in[], cmsUInt16Number out[], void* cargo) -> cmsInt32Number {
        double device[cmsMAXCHANNELS];
        for (int i = 0; i < cmsMAXCHANNELS; ++i)
            device[i] = in[i] / 65535.0;
        cmsCIELab lab;
        (*static_cast<SampleFunction*>(cargo))(device, lab);
        cmsFloat2LabEncoded(out, &lab);
        return 1;
    };
    Bytes bytes;
    // Identity curves around the grid: the table's "A" and "B" curves.
    cmsStage* before = cmsStageAllocToneCurves(nullptr, static_cast<cmsUInt32Number>(inputs), nullptr);
    cmsStage* after = cmsStageAllocToneCurves(nullptr, 3, nullptr);
    if (profile && pipeline && grid && before && after && cmsStageSampleCLut16bit(grid, sampler, &sample, 0) &&
        cmsPipelineInsertStage(pipeline, cmsAT_END, before) && cmsPipelineInsertStage(pipeline, cmsAT_END, grid) &&
        cmsPipelineInsertStage(pipeline, cmsAT_END, after)) {
        before = grid = after = nullptr;  // the pipeline's now
        cmsSetProfileVersion(profile, 4.3);
        cmsSetDeviceClass(profile, deviceClass);
        cmsSetColorSpace(profile, space);
        cmsSetPCS(profile, cmsSigLabData);
        if (cmsWriteTag(profile, cmsSigAToB0Tag, pipeline) && cmsWriteTag(profile, cmsSigMediaWhitePointTag, cmsD50_XYZ())) {
            bytes = Saved(profile, name);
            profile = nullptr;
        }
    }
    for (cmsStage* stage : {before, grid, after})
        if (stage)
            cmsStageFree(stage);
    if (pipeline)
        cmsPipelineFree(pipeline);
    if (profile)
        cmsCloseProfile(profile);
    return bytes;
}

// An RGB scanner-like table: a rough gamma, colours turned a little around the
// neutral axis and blue darkened, so no matrix can stand for it.
inline Bytes RgbTable()
{
    return TableProfile("RGB table", cmsSigRgbData, cmsSigInputClass, 3, 17, [](const double* rgb, cmsCIELab& lab) {
        const double r = std::pow(rgb[0], 2.0), g = std::pow(rgb[1], 2.2), b = std::pow(rgb[2], 2.4);
        lab.L = 100 * std::cbrt(0.25 * r + 0.65 * g + 0.10 * b);
        lab.a = 60 * (r - g) + 10 * (g - b) * rgb[1];
        lab.b = 50 * (0.6 * g + 0.4 * r - b) - 5 * r * b;
    });
}

// The RGB table with an sRGB matrix profile's tags beside it: LittleCMS goes by the
// table, so a matrix made of the other tags would show wrong colours.
inline Bytes RgbTableBesideMatrix()
{
    const Bytes table = RgbTable();
    cmsHPROFILE profile = cmsOpenProfileFromMem(table.data(), static_cast<cmsUInt32Number>(table.size()));
    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    if (profile && srgb)
        for (const cmsTagSignature tag : {cmsSigRedColorantTag, cmsSigGreenColorantTag, cmsSigBlueColorantTag,
                                          cmsSigRedTRCTag, cmsSigGreenTRCTag, cmsSigBlueTRCTag})
            cmsWriteTag(profile, tag, cmsReadTag(srgb, tag));
    if (srgb)
        cmsCloseProfile(srgb);
    return Saved(profile, "RGB table beside a matrix");
}

// A press-like CMYK profile: inks that subtract from white, black the strongest.
inline Bytes CmykTable()
{
    return TableProfile("CMYK table", cmsSigCmykData, cmsSigOutputClass, 4, 9, [](const double* cmyk, cmsCIELab& lab) {
        const double paper = 1 - 0.9 * cmyk[3];
        const double r = paper * (1 - 0.85 * cmyk[0]), g = paper * (1 - 0.8 * cmyk[1] - 0.1 * cmyk[0]),
                     b = paper * (1 - 0.9 * cmyk[2] - 0.05 * cmyk[1]);
        lab.L = 100 * std::cbrt(0.22 * r + 0.7 * g + 0.08 * b);
        lab.a = 70 * (r - g);
        lab.b = 60 * (g - b);
    });
}

// sRGB as version 2 profiles store it: its curve as a table of 1024 entries.
inline Bytes SrgbAsTable()
{
    cmsToneCurve* exact = SrgbCurve();
    std::vector<cmsUInt16Number> entries(1024);
    for (std::size_t i = 0; i < entries.size(); ++i)
        entries[i] = cmsEvalToneCurve16(exact, static_cast<cmsUInt16Number>(i * 65535 / (entries.size() - 1)));
    cmsFreeToneCurve(exact);
    return MatrixProfile("sRGB IEC61966-2.1", kD65, {{0.64, 0.33, 1}, {0.30, 0.60, 1}, {0.15, 0.06, 1}},
                         cmsBuildTabulatedToneCurve16(nullptr, static_cast<cmsUInt32Number>(entries.size()),
                                                      entries.data()));
}

inline Bytes Gray22()
{
    cmsToneCurve* curve = cmsBuildGamma(nullptr, 2.2);
    cmsHPROFILE profile = curve ? cmsCreateGrayProfile(cmsD50_xyY(), curve) : nullptr;
    cmsFreeToneCurve(curve);
    return Saved(profile, "Gray 2.2");
}

}  // namespace icc_fixtures
