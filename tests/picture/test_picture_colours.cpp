// Pictures show in the colours their profiles say: what a picture decodes to,
// against LittleCMS's own transform of libjpeg's pixels from the picture's profile
// to the display's. Untagged pictures on an sRGB display, broken profiles and the
// switch turned off keep libjpeg's pixels exactly.
#include "platform/colour/lcms_limits.h"
#include "platform/decoding/bitmap_memory.h"
#include "platform/decoding/decode_job.h"
#include "platform/decoding/colour_target.h"
#include "platform/picture/jpeg_decoding.h"
#include "platform/picture/jpeg_image.h"
#include "tests/support/exif_fixtures.h"
#include "tests/support/icc_fixtures.h"
#include "tests/support/jpeg_fixtures.h"

#include <QPainter>
#include <QtTest>

#include <cmath>
#include <cstring>

#include <lcms2.h>

namespace {

constexpr double kMeanTolerance = 1.0;  // levels per channel, on average
constexpr int kWorstTolerance = 4;

std::shared_ptr<const FileBytes> InMemory(const Bytes& jpeg)
{
    auto data = std::make_unique<unsigned char[]>(jpeg.size());
    std::memcpy(data.get(), jpeg.data(), jpeg.size());
    return std::make_shared<const FileBytes>(std::move(data), jpeg.size());
}

// Decoded whole on this thread, as a picture drawn without having been shown.
QImage Decoded(const Bytes& jpeg)
{
    TJPEGImage picture;
    picture.LoadFromBytes(InMemory(jpeg));
    QImage target(8, 8, QImage::Format_RGB32);
    QPainter painter(&target);
    picture.Draw(painter, target.rect());
    return picture.Bitmap().convertToFormat(QImage::Format_RGB888);
}

// libjpeg's own pixels of the picture: 4 bytes a pixel for CMYK, 3 for RGB, and 1
// for gray, through the quantiser's colour map that gray pictures always get.
ReferenceDecode Libjpeg(const Bytes& jpeg)
{
    ReferenceDecode reference = DecodeWithLibjpeg(jpeg, false);
    if (reference.components == 1) {
        reference = DecodeWithLibjpeg(jpeg, true);
        for (unsigned char& pixel : reference.pixels)
            pixel = static_cast<unsigned char>(qRed(reference.colorMap[pixel]));
    }
    return reference;
}

QImage Plain(const Bytes& jpeg)
{
    const ReferenceDecode reference = Libjpeg(jpeg);
    QImage image(reference.width, reference.height, QImage::Format_RGB888);
    for (int y = 0; y < reference.height; ++y) {
        const unsigned char* row = reference.pixels.data() + std::size_t(y) * reference.width * reference.components;
        for (int x = 0; x < reference.width; ++x) {
            const unsigned char* pixel = row + x * reference.components;
            const int gray = pixel[0];
            image.setPixel(x, y, reference.components == 1 ? qRgb(gray, gray, gray) : qRgb(pixel[0], pixel[1], pixel[2]));
        }
    }
    return image;
}

// What LittleCMS makes of libjpeg's pixels: `from` (the picture's profile; sRGB when
// empty) to `to` (the display's; sRGB when empty), with the intent and black point
// compensation the program chooses. Unoptimised: optimised, LittleCMS samples a table
// of its own for an 8-bit transform, clipped at its nodes, and strays from its exact
// colours by up to 49 levels near the RGB table's gamut edge.
QImage LittleCms(const Bytes& jpeg, const Bytes& from, const Bytes& to)
{
    const ReferenceDecode reference = Libjpeg(jpeg);
    cmsHPROFILE source = from.empty() ? cmsCreate_sRGBProfile()
                                      : cmsOpenProfileFromMem(from.data(), static_cast<cmsUInt32Number>(from.size()));
    cmsHPROFILE display = to.empty() ? cmsCreate_sRGBProfile()
                                     : cmsOpenProfileFromMem(to.data(), static_cast<cmsUInt32Number>(to.size()));
    const cmsUInt32Number input = reference.components == 4 ? TYPE_CMYK_8_REV
                                  : reference.components == 1 ? TYPE_GRAY_8
                                                              : TYPE_RGB_8;
    cmsHTRANSFORM transform = cmsCreateTransform(source, input, display, TYPE_RGB_8,
                                                 ChooseIntent(source, display, cmsGetHeaderRenderingIntent(source)),
                                                 kLcmsTransformFlags | cmsFLAGS_NOOPTIMIZE);
    QImage image(reference.width, reference.height, QImage::Format_RGB888);
    for (int y = 0; y < reference.height; ++y)
        cmsDoTransform(transform, reference.pixels.data() + std::size_t(y) * reference.width * reference.components,
                       image.scanLine(y), static_cast<cmsUInt32Number>(reference.width));
    cmsDeleteTransform(transform);
    cmsCloseProfile(source);
    cmsCloseProfile(display);
    return image;
}

void VerifyNear(const QImage& shown, const QImage& expected)
{
    QCOMPARE(shown.size(), expected.size());
    double total = 0;
    int worst = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int i = 0; i < shown.width() * 3; ++i) {
            const int error = std::abs(int(shown.constScanLine(y)[i]) - int(expected.constScanLine(y)[i]));
            total += error;
            worst = std::max(worst, error);
        }
    const double mean = total / (double(shown.width()) * shown.height() * 3);
    QVERIFY2(mean <= kMeanTolerance && worst <= kWorstTolerance,
             qPrintable(QStringLiteral("mean %1, worst %2").arg(mean).arg(worst)));
}

void VerifySame(const QImage& shown, const QImage& expected)
{
    QCOMPARE(shown.size(), expected.size());
    for (int y = 0; y < shown.height(); ++y)
        QVERIFY2(std::memcmp(shown.constScanLine(y), expected.constScanLine(y), std::size_t(shown.width()) * 3) == 0,
                 qPrintable(QStringLiteral("row %1 differs").arg(y)));
}

// How far a picture's colours are from libjpeg's plain pixels, at the most.
int WorstDifference(const QImage& a, const QImage& b)
{
    int worst = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int i = 0; i < a.width() * 3; ++i)
            worst = std::max(worst, std::abs(int(a.constScanLine(y)[i]) - int(b.constScanLine(y)[i])));
    return worst;
}

void UseDisplay(const Bytes& profile, bool managed = true)
{
    SetColourTarget({managed, profile.empty() ? nullptr : ColourProfile::FromIcc(profile)});
}

// A decoding in bitmap memory of its own, driven on this thread.
struct Job {
    explicit Job(const Bytes& jpeg, const Bytes& profile, int width, int height, RowStart start = RowStart::Aligned)
    {
        DecodeSettings settings;
        settings.colours.profile = std::make_shared<const std::vector<std::uint8_t>>(profile);
        const DecodeTarget target{AllocateBitmapMemory(width, height, QImage::Format_RGB888, start), width, height,
                                  BitmapBytesPerLine(width, QImage::Format_RGB888)};
        job = std::make_unique<DecodeJob>(InMemory(jpeg), settings, target, std::uint64_t{1} << 28);
        bitmap = BitmapOver(target.memory, width, height, QImage::Format_RGB888);
    }
    std::unique_ptr<DecodeJob> job;
    QImage bitmap;
};

// The JPEG with its APP2 chunk number `chunk` (counted from 1) left out.
Bytes WithoutIccChunk(const Bytes& jpeg, int chunk)
{
    Bytes out(jpeg.begin(), jpeg.begin() + 2);
    std::size_t at = 2;
    int seen = 0;
    while (at + 4 <= jpeg.size() && jpeg[at] == 0xFF && jpeg[at + 1] != 0xDA) {
        const std::size_t length = std::size_t(jpeg[at + 2]) << 8 | jpeg[at + 3];
        const bool icc = jpeg[at + 1] == 0xE2 && std::memcmp(&jpeg[at + 4], "ICC_PROFILE", 12) == 0;
        if (!(icc && ++seen == chunk))
            out.insert(out.end(), jpeg.begin() + at, jpeg.begin() + at + 2 + length);
        at += 2 + length;
    }
    out.insert(out.end(), jpeg.begin() + at, jpeg.end());
    return out;
}

}  // namespace

class PictureColoursTest : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { SetColourTarget({}); }

    void taggedPicturesShowAsTheirProfileSays_data()
    {
        QTest::addColumn<JpegRecipe>("recipe");
        QTest::addColumn<Bytes>("profile");  // the one LittleCMS converts from
        QTest::addColumn<Bytes>("display");
        using namespace icc_fixtures;
        const auto tagged = [](JpegColors colors, const Bytes& icc, bool progressive = false) {
            JpegRecipe recipe;
            recipe.colors = colors;
            recipe.icc = icc;
            recipe.progressive = progressive;
            return recipe;
        };
        QTest::newRow("wide gamut") << tagged(JpegColors::Rgb, ProPhoto()) << ProPhoto() << Bytes();
        QTest::newRow("wide gamut, progressive") << tagged(JpegColors::Rgb, ProPhoto(), true) << ProPhoto() << Bytes();
        QTest::newRow("red and green swapped") << tagged(JpegColors::Rgb, SwappedRedGreen()) << SwappedRedGreen()
                                               << Bytes();
        QTest::newRow("lookup table") << tagged(JpegColors::Rgb, RgbTable()) << RgbTable() << Bytes();
        QTest::newRow("lookup table on a wide display") << tagged(JpegColors::Rgb, RgbTable()) << RgbTable()
                                                        << ColourProfile::AdobeRgb()->Bytes();
        QTest::newRow("CMYK with its profile") << tagged(JpegColors::AdobeCmyk, CmykTable()) << CmykTable()
                                               << Bytes();
        QTest::newRow("gray with its profile") << tagged(JpegColors::Grayscale, Gray22()) << Gray22() << Bytes();
        QTest::newRow("wide gamut on a wide display") << tagged(JpegColors::Rgb, ProPhoto()) << ProPhoto()
                                                      << DisplayP3();
        QTest::newRow("untagged on a wide display") << tagged(JpegColors::Rgb, {}) << Bytes() << DisplayP3();
        JpegRecipe adobe = tagged(JpegColors::Rgb, {});
        adobe.app1 = ExifApp1({.adobeRgb = true});
        QTest::newRow("EXIF's Adobe RGB") << adobe << ColourProfile::AdobeRgb()->Bytes() << Bytes();
    }
    void taggedPicturesShowAsTheirProfileSays()
    {
        QFETCH(JpegRecipe, recipe);
        QFETCH(Bytes, profile);
        QFETCH(Bytes, display);
        UseDisplay(display);
        const Bytes jpeg = MakeJpeg(recipe);
        const QImage shown = Decoded(jpeg);
        const QImage expected = LittleCms(jpeg, profile, display);
        VerifyNear(shown, expected);
        // The conversion did something: these profiles are far from sRGB.
        QVERIFY(WorstDifference(expected, Plain(jpeg)) > 8);
    }

    // Where nothing is to be converted, the pixels are libjpeg's to the byte.
    void plainPixelsWhereNothingIsToConvert_data()
    {
        QTest::addColumn<Bytes>("jpeg");
        QTest::addColumn<bool>("managed");
        QTest::addColumn<Bytes>("display");
        using namespace icc_fixtures;
        JpegRecipe recipe;
        const Bytes untagged = MakeJpeg(recipe);
        recipe.icc = ProPhoto();
        const Bytes tagged = MakeJpeg(recipe);
        QTest::newRow("untagged, sRGB display") << untagged << true << Bytes();
        QTest::newRow("switch off") << tagged << false << Bytes();
        QTest::newRow("switch off, wide display") << tagged << false << DisplayP3();
        recipe.icc = Truncated(ProPhoto(), ProPhoto().size() / 2);
        QTest::newRow("broken profile") << MakeJpeg(recipe) << true << Bytes();
        recipe.icc = Bytes(200, 0x5A);
        QTest::newRow("no profile at all") << MakeJpeg(recipe) << true << Bytes();
        // Over one chunk's room, so it takes two APP2 markers; the second goes missing.
        recipe.icc = ProPhoto();
        recipe.icc.resize(70000, 0);
        QTest::newRow("a chunk missing") << WithoutIccChunk(MakeJpeg(recipe), 2) << true << Bytes();
        recipe.icc = Bytes();
        recipe.colors = JpegColors::Grayscale;
        recipe.icc = ProPhoto();  // an RGB profile in a gray picture fits nothing
        QTest::newRow("profile of another colour space") << MakeJpeg(recipe) << true << Bytes();
        recipe.colors = JpegColors::Rgb;
        recipe.icc = ColourProfile::Srgb()->Bytes();
        QTest::newRow("embedded sRGB") << MakeJpeg(recipe) << true << Bytes();
        recipe.icc = SrgbAsTable();
        QTest::newRow("embedded sRGB, its curve a table") << MakeJpeg(recipe) << true << Bytes();
    }
    void plainPixelsWhereNothingIsToConvert()
    {
        QFETCH(Bytes, jpeg);
        QFETCH(bool, managed);
        QFETCH(Bytes, display);
        UseDisplay(display, managed);
        VerifySame(Decoded(jpeg), Plain(jpeg));
    }

    // A new target while the picture is shown decodes it again in the new colours.
    // What the window looks at is converted first, the rest of its rows after; the
    // pixels end as they would have anyway.
    void thePartLookedAtComesFirst_data()
    {
        QTest::addColumn<Bytes>("profile");
        QTest::addColumn<bool>("progressive");
        QTest::addColumn<QRect>("look");  // left, right and bottom as asked
        QTest::addColumn<bool>("takesIt");

        const Bytes matrix = icc_fixtures::ProPhoto(), table = icc_fixtures::RgbTable();
        QTest::newRow("matrix, a band inside") << matrix << false << QRect(QPoint(36, 0), QPoint(116, 40)) << true;
        QTest::newRow("table, from the left edge") << table << false << QRect(QPoint(0, 0), QPoint(52, 36)) << true;
        QTest::newRow("to the right edge, all rows") << matrix << false << QRect(QPoint(100, 0), QPoint(199, 99))
                                                     << true;
        QTest::newRow("below the picture") << table << false << QRect(QPoint(8, 0), QPoint(89, 499)) << true;
        QTest::newRow("progressive") << matrix << true << QRect(QPoint(20, 0), QPoint(70, 60)) << true;
        QTest::newRow("the whole width gains nothing") << matrix << false << QRect(QPoint(0, 0), QPoint(199, 50))
                                                       << false;
    }
    void thePartLookedAtComesFirst()
    {
        QFETCH(Bytes, profile);
        QFETCH(bool, progressive);
        QFETCH(QRect, look);
        QFETCH(bool, takesIt);
        JpegRecipe recipe{200, 100, JpegColors::Rgb, progressive};
        recipe.icc = profile;
        const Bytes jpeg = MakeJpeg(recipe);
        Job whole(jpeg, profile, 200, 100);
        whole.job->Run();
        QVERIFY(whole.job->Failure().empty());

        Job looked(jpeg, profile, 200, 100);
        looked.job->LookAt(look.left(), look.right() + 1, look.bottom() + 1);
        const int bottom = std::min(look.bottom() + 1, 100);
        looked.job->RunTo(bottom);
        const int seen = looked.job->RowsSeen();
        QVERIFY(seen >= bottom);
        QCOMPARE(looked.job->RowsDone(), takesIt ? 0 : seen);
        const QRect final = takesIt ? QRect(look.left(), 0, std::min(look.right(), 199) - look.left() + 1, seen)
                                    : QRect(0, 0, 200, seen);
        QCOMPARE(looked.bitmap.copy(final), whole.bitmap.copy(final));
        looked.job->Run();
        QVERIFY(looked.job->IsFinished() && looked.job->Failure().empty());
        VerifySame(looked.bitmap, whole.bitmap);
    }

    // Rows that start on a 32-byte boundary libjpeg writes past the caches, the others
    // through them: where a bitmap's rows start changes no pixel. 612 bytes a row, so
    // rows fall both ways in either bitmap.
    void whereRowsStartChangesNoPixel_data()
    {
        QTest::addColumn<Bytes>("profile");
        QTest::newRow("matrix") << icc_fixtures::ProPhoto();
        QTest::newRow("table") << icc_fixtures::RgbTable();
    }
    void whereRowsStartChangesNoPixel()
    {
        QFETCH(Bytes, profile);
        constexpr int kWidth = 203, kHeight = 40;
        JpegRecipe recipe{kWidth, kHeight, JpegColors::Rgb, false};
        recipe.icc = profile;
        const Bytes jpeg = MakeJpeg(recipe);
        Job aligned(jpeg, profile, kWidth, kHeight);
        Job off(jpeg, profile, kWidth, kHeight, RowStart::OffBoundary);
        const auto start = reinterpret_cast<std::uintptr_t>(off.bitmap.constBits());
        QVERIFY(start % 4 == 0 && start % 32 != 0);
        for (Job* job : {&aligned, &off}) {
            job->job->LookAt(30, 150, 20);
            job->job->Run();
            QVERIFY(job->job->IsFinished() && job->job->Failure().empty());
        }
        VerifySame(off.bitmap, aligned.bitmap);
    }

    // The first paint draws the part it looks at as soon as it is converted, and
    // nothing of the rows whose other columns are not yet.
    void theFirstPaintDrawsWhatItLooksAt()
    {
        JpegRecipe recipe{200, 100};
        recipe.icc = icc_fixtures::ProPhoto();
        const Bytes jpeg = MakeJpeg(recipe);
        Job whole(jpeg, recipe.icc, 200, 100);
        whole.job->Run();

        DecodeSettings settings;
        settings.colours.profile = std::make_shared<const std::vector<std::uint8_t>>(recipe.icc);
        JpegDecoding decoding(InMemory(jpeg), settings, QSize(200, 100), std::uint64_t{1} << 28);
        bool ended = false;
        QRect changed;
        QVERIFY(decoding.Start({[&changed](const QRect& pixels) { changed |= pixels; }, [&ended] { ended = true; }},
                               JpegDecoding::Where::AtOnce));
        const QRect visible(13, 0, 40, 20);
        const QRgb untouched = qRgb(1, 2, 3);
        QImage screen(200, 100, QImage::Format_RGB32);
        screen.fill(untouched);
        {
            QPainter painter(&screen);
            decoding.Draw(painter, visible);
        }
        const QImage expected = whole.bitmap.convertToFormat(QImage::Format_RGB32);
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 200; ++x)
                QCOMPARE(screen.pixel(x, y), visible.contains(x, y) ? expected.pixel(x, y) : untouched);

        QTRY_VERIFY(ended);
        QCOMPARE(changed, QRect(0, 0, 200, 100));
        {
            QPainter painter(&screen);
            decoding.Draw(painter, screen.rect());
        }
        QCOMPARE(screen, expected);
    }

    void aNewTargetConvertsTheShownPictureAgain()
    {
        JpegRecipe recipe;
        recipe.icc = icc_fixtures::ProPhoto();
        const Bytes jpeg = MakeJpeg(recipe);
        TJPEGImage picture;
        picture.LoadFromBytes(InMemory(jpeg));
        int ended = 0;
        GraphicEvents events;
        events.ended = [&ended] { ++ended; };
        picture.StartDecoding(events);
        QTRY_COMPARE(ended, 1);
        VerifyNear(picture.Bitmap().convertToFormat(QImage::Format_RGB888), LittleCms(jpeg, recipe.icc, {}));

        ColourTarget off;
        off.managed = false;
        QVERIFY(!picture.SameColoursFor(off));
        picture.SetColourTarget(off);
        QTRY_COMPARE(ended, 2);
        VerifySame(picture.Bitmap().convertToFormat(QImage::Format_RGB888), Plain(jpeg));
        // Nothing to do where the pixels stay the same.
        QVERIFY(picture.SameColoursFor(ColourTarget{false, ColourProfile::FromIcc(icc_fixtures::DisplayP3())}));
    }
};

QTEST_MAIN(PictureColoursTest)
#include "test_picture_colours.moc"
