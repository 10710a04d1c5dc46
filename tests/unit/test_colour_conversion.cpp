#include "platform/colour/colour_conversion.h"
#include "platform/colour/colour_profile.h"
#include "platform/colour/lcms_limits.h"
#include "platform/colour/linear_display.h"
#include "platform/colour/rgb_lut.h"
#include "platform/colour/rgb_matrix.h"
#include "platform/colour/rgb_processor.h"
#include "tests/support/icc_fixtures.h"

#include <QtTest>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <random>
#include <thread>

using icc_fixtures::Bytes;
// Lets QTest carry Bytes in a table column; addColumn and QFETCH work only with types known to
// Qt's meta-object system.
Q_DECLARE_METATYPE(Bytes)

namespace {

Bytes SrgbBytes()
{
    return ColourProfile::Srgb()->Bytes();
}

Bytes AdobeBytes()
{
    return ColourProfile::AdobeRgb()->Bytes();
}

// Every third level of each channel, then random pixels: 730,000 pixels in all.
std::vector<std::uint8_t> DensePixels()
{
    std::vector<std::uint8_t> pixels;
    // The levels 0, 3, ... 255 are 86 per channel, which makes 86 x 86 x 86 = 636,056 pixels with
    // both ends of the range included.
    for (int r = 0; r < 256; r += 3)
        for (int g = 0; g < 256; g += 3)
            for (int b = 0; b < 256; b += 3)
                pixels.insert(pixels.end(), {std::uint8_t(r), std::uint8_t(g), std::uint8_t(b)});
    // The fixed seed gives the same pixels on every run, so a failure can be repeated.
    std::mt19937 random(7);
    // 100,001 pixels added to an even number make the total odd, so a long run always leaves a
    // remainder after blocks of an even number of pixels.
    for (int i = 0; i < 100001 * 3; ++i)
        pixels.push_back(static_cast<std::uint8_t>(random()));
    return pixels;
}

// LittleCMS's own transform between the same profiles, as the conversion chooses it.
std::vector<std::uint8_t> LittleCmsOf(const Bytes& from, const Bytes& to, int wanted, cmsUInt32Number format,
                                      const std::vector<std::uint8_t>& input, std::size_t count,
                                      cmsUInt32Number flags = 0)
{
    cmsHPROFILE source = cmsOpenProfileFromMem(from.data(), static_cast<cmsUInt32Number>(from.size()));
    cmsHPROFILE display = cmsOpenProfileFromMem(to.data(), static_cast<cmsUInt32Number>(to.size()));
    // The intent goes through ChooseIntent and the flags start from kLcmsTransformFlags, because a
    // reference made with other settings would differ for reasons that have nothing to do with the
    // code under test.
    cmsHTRANSFORM transform = cmsCreateTransform(source, format, display, TYPE_RGB_8,
                                                 ChooseIntent(source, display, wanted), kLcmsTransformFlags | flags);
    std::vector<std::uint8_t> output(count * 3);
    if (transform)
        cmsDoTransform(transform, input.data(), output.data(), static_cast<cmsUInt32Number>(count));
    cmsDeleteTransform(transform);
    cmsCloseProfile(source);
    cmsCloseProfile(display);
    return output;
}

// Null when the bytes are refused, so callers verify the result before using it.
std::shared_ptr<const ColourProfile> Profile(const Bytes& bytes)
{
    return ColourProfile::FromIcc(bytes);
}

// Two profiles open in LittleCMS and its float transform between them, as the
// conversion samples it.
struct LcmsPair {
    // The members are initialised in the order of their declaration below, not of this list.
    // floats is made from source and display and must therefore stay declared last.
    LcmsPair(const Bytes& from, const Bytes& to, cmsUInt32Number intent = INTENT_PERCEPTUAL)
        : source(cmsOpenProfileFromMem(from.data(), static_cast<cmsUInt32Number>(from.size()))),
          display(cmsOpenProfileFromMem(to.data(), static_cast<cmsUInt32Number>(to.size()))),
          floats(cmsCreateTransform(source, TYPE_RGB_FLT, display, TYPE_RGB_FLT, intent, kLcmsTransformFlags))
    {
    }
    ~LcmsPair()
    {
        cmsDeleteTransform(floats);
        cmsCloseProfile(source);
        cmsCloseProfile(display);
    }
    // The destructor closes the three handles, so a copy would close them a second time.
    LcmsPair(const LcmsPair&) = delete;
    LcmsPair& operator=(const LcmsPair&) = delete;

    cmsHPROFILE source;
    cmsHPROFILE display;
    cmsHTRANSFORM floats;
};

// The table as the conversion samples it for a display of one curve: its grid in the
// display's linear light. False when something could not be built.
bool SampleInLinearLight(const Bytes& from, const Bytes& to, RgbLut& lut)
{
    const LcmsContext context;
    const LcmsProfile source = OpenLcmsProfile(context, from), display = OpenLcmsProfile(context, to);
    const LinearDisplay linear = LinearDisplayOf(context, to);
    if (!source || !display || !linear.profile)
        return false;
    const auto transform = [&](cmsHPROFILE output) {
        return LcmsTransform(cmsCreateTransformTHR(context.Get(), source.get(), TYPE_RGB_FLT, output, TYPE_RGB_FLT,
                                                   INTENT_PERCEPTUAL, kLcmsTransformFlags));
    };
    const LcmsTransform floats = transform(display.get()), toLinear = transform(linear.profile.get());
    if (!floats || !toLinear)
        return false;
    const RgbLutLinearLight light{toLinear.get(), linear.Inverses()};
    SampleRgbLut(floats.get(), RgbLutNodes::Even, lut, &light);
    return true;
}

// The vector path against the scalar one on every run length up to two blocks of the
// widest path, each followed by bytes that must stay as they were, and on a long run:
// no byte more than `tolerance` apart.
template <typename Transform>
void CompareVectorWithScalar(const Transform& transform, void (*scalarPath)(const Transform&, std::uint8_t*, std::size_t),
                             void (*vectorPath)(const Transform&, std::uint8_t*, std::size_t), int tolerance = 0)
{
    const auto within = [tolerance](const std::vector<std::uint8_t>& vector, const std::vector<std::uint8_t>& scalar) {
        // The bytes are promoted to int before the subtraction, so 3 - 5 gives -2 and not 254. The
        // loop runs over the scalar buffer, and both must have the same length.
        for (std::size_t i = 0; i < scalar.size(); ++i)
            if (std::abs(vector[i] - scalar[i]) > tolerance)
                return false;
        return true;
    };
    const std::vector<std::uint8_t> input = DensePixels();
    constexpr std::size_t kGuardBytes = 64;
    constexpr std::uint8_t kGuard = 0xA5;
    for (std::size_t count = 0; count <= 130; ++count) {
        // Starts at byte 300, which is pixel 100, so the run stays on whole pixels and skips the
        // first ones, whose red and green are both 0.
        std::vector<std::uint8_t> scalar(input.begin() + 300, input.begin() + 300 + count * 3);
        scalar.resize(scalar.size() + kGuardBytes, kGuard);
        // Copied before either path has run, so both start from the same pixels and the same guard
        // bytes.
        std::vector<std::uint8_t> vector = scalar;
        scalarPath(transform, scalar.data(), count);
        vectorPath(transform, vector.data(), count);
        QVERIFY2(within(vector, scalar), qPrintable(QString("%1 pixels").arg(count)));
        // The comparison above covers the guard bytes too, but within the tolerance. This one
        // demands them unchanged, so an overrun by a single level is also caught.
        QVERIFY2(std::all_of(vector.end() - kGuardBytes, vector.end(), [](std::uint8_t byte) { return byte == kGuard; }),
                 qPrintable(QString("written past %1 pixels").arg(count)));
    }
    // Both paths work in place, so each gets its own copy of the input.
    std::vector<std::uint8_t> scalar = input, vector = input;
    scalarPath(transform, scalar.data(), input.size() / 3);
    vectorPath(transform, vector.data(), input.size() / 3);
    QVERIFY(within(vector, scalar));
}

}  // namespace

class ColourConversionTest : public QObject {
    Q_OBJECT

private slots:
    void rgbMatchesLittleCms_data()
    {
        QTest::addColumn<Bytes>("source");
        QTest::addColumn<Bytes>("display");
        QTest::addColumn<bool>("matrix");
        QTest::newRow("Adobe RGB to sRGB") << AdobeBytes() << SrgbBytes() << true;
        QTest::newRow("ProPhoto to sRGB") << icc_fixtures::ProPhoto() << SrgbBytes() << true;
        QTest::newRow("Display P3 to sRGB") << icc_fixtures::DisplayP3() << SrgbBytes() << true;
        QTest::newRow("red and green swapped to sRGB") << icc_fixtures::SwappedRedGreen() << SrgbBytes() << true;
        QTest::newRow("sRGB to an Adobe RGB display") << SrgbBytes() << AdobeBytes() << true;
        QTest::newRow("sRGB to a ProPhoto display") << SrgbBytes() << icc_fixtures::ProPhoto() << true;
        QTest::newRow("ProPhoto to a Display P3 display") << icc_fixtures::ProPhoto() << icc_fixtures::DisplayP3()
                                                          << true;
        QTest::newRow("RGB table to sRGB") << icc_fixtures::RgbTable() << SrgbBytes() << false;
        QTest::newRow("RGB table to an Adobe RGB display") << icc_fixtures::RgbTable() << AdobeBytes() << false;
        QTest::newRow("RGB table to a display of three curves") << icc_fixtures::RgbTable()
                                                                << icc_fixtures::ThreeCurves() << false;
        QTest::newRow("RGB table beside a matrix to sRGB") << icc_fixtures::RgbTableBesideMatrix() << SrgbBytes()
                                                           << false;
        Bytes absolute = AdobeBytes();  // white D65 kept, not made D50's
        absolute[67] = INTENT_ABSOLUTE_COLORIMETRIC;
        QTest::newRow("Adobe RGB absolute colorimetric to sRGB") << absolute << SrgbBytes() << false;
        QTest::newRow("lifted black to sRGB") << icc_fixtures::LiftedBlack() << SrgbBytes() << false;
        QTest::newRow("sRGB to a lifted black display") << SrgbBytes() << icc_fixtures::LiftedBlack() << false;
    }

    // Within a level on average and four at worst of LittleCMS's own 8-bit transform,
    // unoptimised: optimised, it samples a table of its own, clipped at the nodes, and
    // strays by up to 48 levels near the RGB table's gamut edge where this one does
    // not. Matrix pairs take the matrix path, and it is within a level of LittleCMS's
    // float transform everywhere, near black too; anything else takes the table.
    // Colour table entries the same as pixels, their alpha kept.
    void rgbMatchesLittleCms()
    {
        QFETCH(Bytes, source);
        QFETCH(Bytes, display);
        QFETCH(bool, matrix);
        const auto from = Profile(source), to = Profile(display);
        QVERIFY(from && to);
        QCOMPARE(from->Model(), ColourModel::Rgb);
        const auto conversion = ColourConversion::Between(*from, *to);
        QVERIFY(conversion);
        QCOMPARE(conversion->UsesMatrix(), matrix);

        const std::vector<std::uint8_t> input = DensePixels();
        const std::size_t count = input.size() / 3;
        // ConvertRgb overwrites its buffer, and the original pixels are still needed for the
        // reference and for the messages.
        std::vector<std::uint8_t> ours = input;
        conversion->ConvertRgb(ours.data(), count);
        const auto reference = LittleCmsOf(source, display, from->Intent(), TYPE_RGB_8, input, count, cmsFLAGS_NOOPTIMIZE);
        long total = 0;
        int worst = 0;
        std::size_t worstAt = 0;
        for (std::size_t i = 0; i < ours.size(); ++i) {
            const int error = std::abs(ours[i] - reference[i]);
            total += error;
            // Rounds down to the first byte of the pixel, so that all three channels can be
            // printed: byte 100 belongs to the pixel that starts at 99.
            if (error > worst)
                worst = error, worstAt = i / 3 * 3;
        }
        // The average is taken over channel values, not pixels, so an error in one channel alone
        // weighs a third.
        const double mean = static_cast<double>(total) / static_cast<double>(ours.size());
        qInfo("mean %.3f, worst %d at (%d, %d, %d)", mean, worst, input[worstAt], input[worstAt + 1],
              input[worstAt + 2]);
        QVERIFY2(mean <= 1.0, qPrintable(QString::number(mean)));
        QVERIFY2(worst <= 4, qPrintable(QString::number(worst)));

        if (matrix) {
            const LcmsPair pair(source, display, static_cast<cmsUInt32Number>(from->Intent()));
            std::vector<float> exact(input.begin(), input.end());
            // The float transform works on 0 to 1, so 255 becomes 1.0.
            for (float& value : exact)
                value /= 255;
            // Input and output are the same buffer, so exact holds the converted values from here
            // on. They can lie outside 0 to 1 for colours the display cannot show, hence the clamp
            // before they are rounded to levels: 1.02 counts as 255.
            cmsDoTransform(pair.floats, exact.data(), exact.data(), static_cast<cmsUInt32Number>(count));
            // The message is made only for a pixel that fails: made for each, it would
            // cost more than the comparisons.
            for (std::size_t i = 0; i < ours.size(); ++i)
                if (std::abs(ours[i] - std::lround(255 * std::clamp(exact[i], 0.0f, 1.0f))) > 1)
                    QFAIL(qPrintable(QString("(%1, %2, %3) is more than a level off LittleCMS's float transform")
                                         .arg(input[i / 3 * 3])
                                         .arg(input[i / 3 * 3 + 1])
                                         .arg(input[i / 3 * 3 + 2])));
        }

        std::vector<std::uint32_t> table;
        // Entries are packed as alpha, red, green, blue from the top byte down. The index serves
        // as alpha, so each entry has a different one and a lost or shifted alpha shows up.
        for (std::size_t i = 0; i < 256; ++i)
            table.push_back(std::uint32_t(i) << 24 | std::uint32_t{input[i * 3]} << 16 |
                            std::uint32_t{input[i * 3 + 1]} << 8 | input[i * 3 + 2]);
        conversion->ConvertTable(table.data(), table.size());
        // Compared with ours and not with the reference: the table must give exactly what the
        // pixel path gave, not merely something close.
        for (std::size_t i = 0; i < 256; ++i)
            QCOMPARE(table[i], std::uint32_t(i) << 24 | std::uint32_t{ours[i * 3]} << 16 |
                                   std::uint32_t{ours[i * 3 + 1]} << 8 | ours[i * 3 + 2]);
    }

    // Both transforms, on a table with steep and flat places alike and on a matrix pair
    // with a steep display curve near black.
    void vectorPathEqualsScalar()
    {
        if (!HasColourAvx2())
            QSKIP("no AVX2 here");
        const LcmsPair table(icc_fixtures::RgbTable(), AdobeBytes());
        QVERIFY(table.floats);
        RgbLut lut;
        SampleRgbLut(table.floats, RgbLutNodes::Even, lut);
        CompareVectorWithScalar(lut, ApplyRgbLutScalar, ApplyRgbLutAvx2);
        for (const Bytes& display : {AdobeBytes(), icc_fixtures::ThreeCurves()}) {
            QVERIFY(SampleInLinearLight(icc_fixtures::RgbTable(), display, lut));
            CompareVectorWithScalar(lut, ApplyRgbLutScalar, ApplyRgbLutAvx2);
        }

        const LcmsPair matrices(icc_fixtures::ProPhoto(), AdobeBytes());
        const auto matrix = std::make_unique<RgbMatrix>();
        QVERIFY(BuildRgbMatrix(matrices.source, matrices.display, INTENT_PERCEPTUAL, matrices.floats, *matrix));
        CompareVectorWithScalar(*matrix, ApplyRgbMatrixScalar, ApplyRgbMatrixAvx2);
    }

    // The AVX-512 table path finds its tetrahedra in other lanes, with fractions in
    // 1/256ths, and sums as the others do, then computes each level where they read it:
    // a sum near the middle between two levels may round the other way. A row's last partial block
    // too, and nothing written past it.
    void avx512TableWithinALevelOfScalar()
    {
        if (!HasColourAvx512())
            QSKIP("no AVX-512 here");
        const LcmsPair table(icc_fixtures::RgbTable(), AdobeBytes());
        QVERIFY(table.floats);
        RgbLut lut;
        SampleRgbLut(table.floats, RgbLutNodes::Even, lut);
        QVERIFY(lut.piecesFit);
        CompareVectorWithScalar(lut, ApplyRgbLutScalar, ApplyRgbLutAvx512, 1);
        // In a display's linear light, near black on a pure power curve, a table entry
        // spans two levels where the quadratics find the one the unrounded sum lies at.
        // A curve for each channel, each channel's quadratics.
        for (const Bytes& display : {AdobeBytes(), icc_fixtures::ThreeCurves()}) {
            QVERIFY(SampleInLinearLight(icc_fixtures::RgbTable(), display, lut));
            QVERIFY(lut.piecesFit);
            CompareVectorWithScalar(lut, ApplyRgbLutScalar, ApplyRgbLutAvx512, 2);
        }
        const LcmsPair matrices(icc_fixtures::ProPhoto(), SrgbBytes());
        SampleRgbLut(matrices.floats, RgbLutNodes::FollowResponse, lut);
        CompareVectorWithScalar(lut, ApplyRgbLutScalar, ApplyRgbLutAvx512, 1);
    }

    // The straight copy of a display stands only where it changes nothing but the
    // curves: each rising from 0 to 1, no tables. One inverse where the three curves
    // are one.
    void linearDisplayOnlyForRisingCurves_data()
    {
        QTest::addColumn<Bytes>("display");
        QTest::addColumn<int>("curves");  // 0 for no copy
        QTest::newRow("Adobe RGB") << AdobeBytes() << 1;
        QTest::newRow("sRGB") << SrgbBytes() << 1;
        QTest::newRow("ProPhoto") << icc_fixtures::ProPhoto() << 1;
        QTest::newRow("three curves") << icc_fixtures::ThreeCurves() << 3;
        std::vector<cmsUInt16Number> entries(1024);
        for (std::size_t i = 0; i < entries.size(); ++i)
            entries[i] = static_cast<cmsUInt16Number>(std::lround(65535 * std::pow(i / 1023.0, 2.2)));
        QTest::newRow("gamma 2.2 as a table") << icc_fixtures::MatrixProfile(
            "Table 2.2", icc_fixtures::kD65, {{0.64, 0.33, 1}, {0.21, 0.71, 1}, {0.15, 0.06, 1}},
            cmsBuildTabulatedToneCurve16(nullptr, static_cast<cmsUInt32Number>(entries.size()), entries.data()))
                                              << 1;
        const cmsUInt16Number flatWhite[4] = {0, 30000, 65535, 65535};
        QTest::newRow("white reached early") << icc_fixtures::MatrixProfile(
            "Flat white", icc_fixtures::kD65, {{0.64, 0.33, 1}, {0.30, 0.60, 1}, {0.15, 0.06, 1}},
            cmsBuildTabulatedToneCurve16(nullptr, 4, flatWhite))
                                             << 0;
        QTest::newRow("lifted black") << icc_fixtures::LiftedBlack() << 0;
        QTest::newRow("RGB table") << icc_fixtures::RgbTable() << 0;
    }
    void linearDisplayOnlyForRisingCurves()
    {
        QFETCH(Bytes, display);
        QFETCH(int, curves);
        const LcmsContext context;
        const LinearDisplay copy = LinearDisplayOf(context, display);
        QCOMPARE(bool(copy.profile), curves > 0);
        for (int channel = 0; channel < 3; ++channel)
            QCOMPARE(bool(copy.inverses[channel]), channel < curves);
    }

    // Its linear light is LittleCMS's unclipped: ProPhoto's green lies outside Adobe
    // RGB, its red and blue below 0 there; and the curve's inverse takes the display's
    // linear light to its levels.
    void linearDisplayKeepsWhatLiesOutside()
    {
        const LcmsContext context;
        const Bytes proPhoto = icc_fixtures::ProPhoto(), adobe = AdobeBytes();
        const LcmsProfile source = OpenLcmsProfile(context, proPhoto), display = OpenLcmsProfile(context, adobe);
        const LinearDisplay linear = LinearDisplayOf(context, adobe);
        QVERIFY(source && display && linear.profile);
        const auto transform = [&](cmsHPROFILE output) {
            return LcmsTransform(cmsCreateTransformTHR(context.Get(), source.get(), TYPE_RGB_FLT, output, TYPE_RGB_FLT,
                                                       INTENT_PERCEPTUAL, kLcmsTransformFlags));
        };
        const LcmsTransform toLinear = transform(linear.profile.get()), toLevels = transform(display.get());
        QVERIFY(toLinear && toLevels);
        const float colours[2][3] = {{0, 1, 0}, {0.5f, 0.45f, 0.4f}};
        float light[2][3], levels[2][3];
        cmsDoTransform(toLinear.get(), colours, light, 2);
        cmsDoTransform(toLevels.get(), colours, levels, 2);
        QVERIFY(light[0][0] < -0.05f && light[0][2] < -0.05f && light[0][1] > 0.9f);
        for (int channel = 0; channel < 3; ++channel) {
            QVERIFY(light[1][channel] > 0);
            QVERIFY(std::abs(cmsEvalToneCurveFloat(linear.Inverses()[channel], light[1][channel]) - levels[1][channel]) < 1e-4f);
        }
    }

    void avx512MatrixWithinALevelOfScalar_data()
    {
        QTest::addColumn<Bytes>("source");
        QTest::addColumn<Bytes>("display");
        QTest::newRow("Adobe RGB to sRGB") << AdobeBytes() << SrgbBytes();
        QTest::newRow("ProPhoto to an Adobe RGB display") << icc_fixtures::ProPhoto() << AdobeBytes();
        QTest::newRow("sRGB to a ProPhoto display") << SrgbBytes() << icc_fixtures::ProPhoto();
        QTest::newRow("ProPhoto to a Display P3 display") << icc_fixtures::ProPhoto() << icc_fixtures::DisplayP3();
    }

    // The AVX-512 path computes each level from a quadratic where the others read a
    // table of spans: a value near the middle between two levels may round the other
    // way. Parametric display curves all fit their quadratics.
    void avx512MatrixWithinALevelOfScalar()
    {
        if (!HasColourAvx512())
            QSKIP("no AVX-512 here");
        QFETCH(Bytes, source);
        QFETCH(Bytes, display);
        const LcmsPair pair(source, display);
        QVERIFY(pair.floats);
        const auto matrix = std::make_unique<RgbMatrix>();
        QVERIFY(BuildRgbMatrix(pair.source, pair.display, INTENT_PERCEPTUAL, pair.floats, *matrix));
        QVERIFY(matrix->piecesFit);
        CompareVectorWithScalar(*matrix, ApplyRgbMatrixScalar, ApplyRgbMatrixAvx512, 1);
    }

    // A display curve of straight pieces bends where no quadratic follows: the matrix
    // still stands, and the table's levels are the ones applied on any processor.
    void kinkedDisplayCurveKeepsTheTable()
    {
        const cmsUInt16Number points[3] = {0, 40000, 65535};
        const Bytes kinked = icc_fixtures::MatrixProfile("Kinked", icc_fixtures::kD65,
                                                         {{0.64, 0.33, 1}, {0.30, 0.60, 1}, {0.15, 0.06, 1}},
                                                         cmsBuildTabulatedToneCurve16(nullptr, 3, points));
        const LcmsPair pair(AdobeBytes(), kinked);
        QVERIFY(pair.floats);
        const auto matrix = std::make_unique<RgbMatrix>();
        QVERIFY(BuildRgbMatrix(pair.source, pair.display, INTENT_PERCEPTUAL, pair.floats, *matrix));
        QVERIFY(!matrix->piecesFit);
        CompareVectorWithScalar(*matrix, ApplyRgbMatrixScalar, ApplyRgbMatrix);
    }

    // The matrix is checked against what LittleCMS makes of the pair: here another
    // pair's transform, which it must not pass.
    void matrixRefusedWhenLittleCmsDisagrees()
    {
        const LcmsPair adobe(AdobeBytes(), SrgbBytes()), proPhoto(icc_fixtures::ProPhoto(), SrgbBytes());
        const auto matrix = std::make_unique<RgbMatrix>();
        // The same pair with its own transform has to pass first; only then does the refusal below
        // show that the foreign transform was the cause.
        QVERIFY(BuildRgbMatrix(adobe.source, adobe.display, INTENT_PERCEPTUAL, adobe.floats, *matrix));
        QVERIFY(!BuildRgbMatrix(adobe.source, adobe.display, INTENT_PERCEPTUAL, proPhoto.floats, *matrix));
    }

    void nothingToConvert()
    {
        const auto srgb = ColourProfile::Srgb(), adobe = ColourProfile::AdobeRgb();
        QVERIFY(srgb && srgb->IsSrgb() && adobe && !adobe->IsSrgb());
        QCOMPARE(adobe->Name(), std::string("Adobe RGB (1998)"));
        // Null stands for "nothing to do", so callers have to treat it as leaving the pixels as
        // they are, not as an error.
        QVERIFY(!ColourConversion::Between(*srgb, *srgb));
        // A second object loaded from the same bytes counts as the same profile; object identity
        // does not matter.
        QVERIFY(!ColourConversion::Between(*adobe, *Profile(adobe->Bytes())));
        // sRGB in other bytes (a name of its own) is sRGB too.
        cmsHPROFILE renamed = cmsCreate_sRGBProfile();
        const auto other = Profile(icc_fixtures::Saved(renamed, "My sRGB"));
        // The key differs although both are sRGB, so equality of keys alone cannot decide that no
        // conversion is needed.
        QVERIFY(other && other->IsSrgb() && other->Key() != srgb->Key());
        QCOMPARE(other->Name(), std::string("My sRGB"));
        QVERIFY(!ColourConversion::Between(*other, *srgb));
    }

    // Same pair, same conversion, also when threads ask for it at once.
    void builtOncePerPair()
    {
        const auto source = Profile(icc_fixtures::SwappedRedGreen()), display = Profile(icc_fixtures::ProPhoto());
        QVERIFY(source && display);
        std::shared_ptr<const ColourConversion> got[4];
        std::vector<std::thread> threads;
        // Each thread writes to its own array element, so the results need no lock. They are read
        // only after all threads have been joined.
        for (auto& conversion : got)
            threads.emplace_back([&] { conversion = ColourConversion::Between(*source, *display); });
        for (auto& thread : threads)
            thread.join();
        // Checked first, because four null pointers would also be equal to one another.
        QVERIFY(got[0]);
        // Comparing shared pointers compares addresses, so this asks for the very same object, not
        // for an equal one.
        for (const auto& conversion : got)
            QCOMPARE(conversion, got[0]);
        QCOMPARE(ColourConversion::Between(*source, *display), got[0]);
    }

    void cmykMatchesLittleCms()
    {
        const Bytes source = icc_fixtures::CmykTable();
        const auto cmyk = Profile(source);
        QVERIFY(cmyk);
        QCOMPARE(cmyk->Model(), ColourModel::Cmyk);
        QCOMPARE(cmyk->Name(), std::string("CMYK table"));
        const auto conversion = ColourConversion::Between(*cmyk, *ColourProfile::Srgb());
        QVERIFY(conversion);

        std::vector<std::uint8_t> ink(1000 * 4);  // more than one run of inverted ink
        std::mt19937 random(3);
        // Random ink covers mixtures of all four channels, including heavy ones that a picture
        // rarely has.
        for (auto& value : ink)
            value = static_cast<std::uint8_t>(random());
        // Made without cmsFLAGS_NOOPTIMIZE, unlike the RGB reference, since the result is compared
        // for exact equality here and the flags have to match.
        const auto reference = LittleCmsOf(source, SrgbBytes(), cmyk->Intent(), TYPE_CMYK_8, ink, 1000);
        std::vector<std::uint8_t> rgb(1000 * 3);
        conversion->ConvertCmyk(ink.data(), rgb.data(), 1000, false);
        QCOMPARE(rgb, reference);
        std::vector<std::uint8_t> inverted = ink;
        // Flipping all bits gives 255 minus the value, so 10 becomes 245. With the last argument
        // true the conversion has to undo this and arrive at the same colours.
        for (auto& value : inverted)
            value = static_cast<std::uint8_t>(~value);
        // Cleared so that the second comparison cannot pass on what the first call left behind.
        std::fill(rgb.begin(), rgb.end(), 0);
        conversion->ConvertCmyk(inverted.data(), rgb.data(), 1000, true);
        QCOMPARE(rgb, reference);
    }

    void grayTableMatchesLittleCms()
    {
        const Bytes source = icc_fixtures::Gray22();
        const auto gray = Profile(source);
        QVERIFY(gray);
        QCOMPARE(gray->Model(), ColourModel::Gray);
        const auto conversion = ColourConversion::Between(*gray, *ColourProfile::AdobeRgb());
        QVERIFY(conversion);
        std::vector<std::uint8_t> levels;
        std::vector<std::uint32_t> table;
        for (std::uint32_t level = 0; level < 256; ++level) {
            levels.push_back(static_cast<std::uint8_t>(level));
            // Multiplying by 0x010101 puts the level into red, green and blue alike, and alpha
            // runs the other way: level 0x40 gives 0xBF404040. Alpha thus differs from the colour
            // nearly throughout, and a mix-up is noticed.
            table.push_back((255 - level) << 24 | level * 0x010101u);
        }
        const auto reference = LittleCmsOf(source, AdobeBytes(), gray->Intent(), TYPE_GRAY_8, levels, 256);
        conversion->ConvertTable(table.data(), table.size());
        // The reference has three bytes for each gray level, because the display profile is RGB
        // and need not turn gray into equal channels.
        for (std::uint32_t level = 0; level < 256; ++level)
            QCOMPARE(table[level], (255 - level) << 24 | std::uint32_t{reference[level * 3]} << 16 |
                                       std::uint32_t{reference[level * 3 + 1]} << 8 | reference[level * 3 + 2]);
    }

    void headerIntentKept()
    {
        Bytes saturation = AdobeBytes();
        // Changes only the intent in the header. The profile must report it, and its key must
        // differ from the unpatched one's, or a conversion built for one intent could be handed
        // out for the other.
        saturation[67] = INTENT_SATURATION;
        const auto profile = Profile(saturation);
        QVERIFY(profile);
        QCOMPARE(profile->Intent(), int(INTENT_SATURATION));
        QVERIFY(profile->Key() != ColourProfile::AdobeRgb()->Key());
    }

    void refused_data()
    {
        QTest::addColumn<Bytes>("bytes");
        const Bytes adobe = AdobeBytes();
        QTest::newRow("empty") << Bytes{};
        // Keeps the 128-byte header and just 72 bytes after it, so the tag contents are cut off.
        QTest::newRow("truncated") << Bytes(adobe.begin(), adobe.begin() + 200);
        QTest::newRow("zeros") << Bytes(adobe.size(), 0);
        std::mt19937 random(11);
        Bytes noise(4096);
        for (auto& value : noise)
            value = static_cast<std::uint8_t>(random());
        QTest::newRow("random bytes") << noise;
        // The header and tag directory kept, every tag's contents overwritten.
        Bytes garbage = adobe;
        // The tag count is a big-endian number at bytes 128 to 131, of which the low two are read.
        // The directory follows at 132 with 12 bytes per tag, so nine tags would end at 240, and
        // the overwriting starts there.
        const std::size_t tags = std::size_t{garbage[131]} + (std::size_t{garbage[130]} << 8);
        std::fill(garbage.begin() + 132 + 12 * tags, garbage.end(), 0xA5);
        QTest::newRow("garbage tags") << garbage;
        Bytes large = adobe;
        // One byte over the limit, to test the bound itself.
        large.resize(ColourProfile::kMaxBytes + 1);
        QTest::newRow("over 4 MiB") << large;
        for (const char* deviceClass : {"nmcl", "abst", "link"}) {
            Bytes patched = adobe;
            // Bytes 12 to 15 of the header name the device class. The rest of the profile stays
            // intact, so the class alone must lead to the refusal.
            std::copy_n(deviceClass, 4, patched.begin() + 12);
            QTest::newRow(deviceClass) << patched;
        }
        Bytes lab = adobe;
        // Bytes 16 to 19 name the colour space of the data; the trailing blank belongs to the
        // four-letter signature.
        std::copy_n("Lab ", 4, lab.begin() + 16);
        QTest::newRow("Lab data") << lab;
    }

    void refused()
    {
        QFETCH(Bytes, bytes);
        // A refusal is a null pointer, not an exception, which would end the slot as a failure.
        QVERIFY(!ColourProfile::FromIcc(bytes));
    }
};

QTEST_MAIN(ColourConversionTest)
#include "test_colour_conversion.moc"
