// What the picture information panel says of a file: the JPEG kind, colour model,
// subsampling and quality read from the header; the profile; the camera's EXIF
// fields; and a file whose data is broken or cut short, read as far as it goes.
#include "platform/facts/fact_lines.h"
#include "platform/facts/picture_facts.h"
#include "tests/support/exif_fixtures.h"
#include "tests/support/icc_fixtures.h"
#include "tests/support/jpeg_fixtures.h"

#include <QtTest>

namespace {

// Each case hands over a whole file as bytes in memory, and the paths later given to
// DescribePicture are plain strings under which no file is written.
PictureFacts Facts(const Bytes& jpeg)
{
    return ReadPictureFacts(jpeg);
}

// The same file with its first frame header's marker changed to `marker`.
Bytes WithFrameMarker(Bytes jpeg, unsigned char marker)
{
    // The scan starts past the two-byte SOI marker and compares bytes without walking the
    // segments, so an FF C0 or FF C2 pair in an earlier segment's contents would be taken for the
    // frame. Arithmetic frames use other markers and come back unchanged, as does input under four
    // bytes.
    for (std::size_t at = 2; at + 1 < jpeg.size(); ++at)
        if (jpeg[at] == 0xFF && (jpeg[at + 1] == 0xC0 || jpeg[at + 1] == 0xC2)) {
            // Just the marker byte changes. The segment's length and fields stay as they were, so
            // a difference in the facts comes from the kind of frame alone.
            jpeg[at + 1] = marker;
            break;
        }
    return jpeg;
}

// The factors are how many luma samples stand for one chroma sample each way: (2, 1) halves the
// colour across and gives 4:2:2, while (1, 2) halves it down and gives 4:4:0.
JpegRecipe Sampled(int across, int down)
{
    JpegRecipe recipe;
    recipe.samplingAcross = across;
    recipe.samplingDown = down;
    return recipe;
}


// Returns the first line with the label. "(none)" means there is no such line, which lets a test
// expect an absence; a line present with empty text gives an empty string instead.
QString LineText(const std::vector<FactLine>& lines, const std::string& label)
{
    for (const FactLine& line : lines)
        if (line.label == label)
            return QString::fromStdString(line.text);
    return QStringLiteral("(none)");
}

}  // namespace

// Qt Test runs a slot ending in _data first, then the slot of the same name once for each row it
// added. Slots without such a partner run once.
class PictureFactsTest : public QObject {
    Q_OBJECT
private slots:
    void kindAndColours_data()
    {
        QTest::addColumn<Bytes>("jpeg");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("colour");
        QTest::addColumn<QString>("subsampling");
        const Bytes plain = MakeJpeg({});
        JpegRecipe progressive;
        progressive.progressive = true;
        JpegRecipe arithmetic;
        arithmetic.arithmetic = true;
        JpegRecipe arithmeticProgressive = progressive;
        arithmeticProgressive.arithmetic = true;
        QTest::newRow("baseline") << plain << "baseline, Huffman coding" << "YCbCr" << "4:2:0";
        // A baseline file also satisfies the rules of the extended sequential kind, so changing C0
        // to C1 is enough to make one.
        QTest::newRow("extended") << WithFrameMarker(plain, 0xC1) << "extended, Huffman coding" << "YCbCr" << "4:2:0";
        QTest::newRow("progressive") << MakeJpeg(progressive) << "progressive, Huffman coding" << "YCbCr" << "4:2:0";
        // Baseline JPEG allows Huffman coding only, so a sequential file with arithmetic coding
        // has to be reported as extended.
        QTest::newRow("arithmetic") << MakeJpeg(arithmetic) << "extended, arithmetic coding" << "YCbCr" << "4:2:0";
        QTest::newRow("progressive arithmetic")
            << MakeJpeg(arithmeticProgressive) << "progressive, arithmetic coding" << "YCbCr" << "4:2:0";
        // One component leaves no chroma to subsample, so the panel has no Subsampling line and
        // LineText gives "(none)".
        QTest::newRow("grayscale") << MakeJpeg({64, 48, JpegColors::Grayscale}) << "baseline, Huffman coding"
                                   << "grayscale" << "(none)";
        QTest::newRow("Adobe CMYK") << MakeJpeg({64, 48, JpegColors::AdobeCmyk}) << "baseline, Huffman coding"
                                    << "CMYK" << "4:4:4";
        QTest::newRow("YCCK") << MakeJpeg({64, 48, JpegColors::AdobeYcck}) << "baseline, Huffman coding" << "YCCK"
                              << "4:2:0";
        QTest::newRow("4:4:4") << MakeJpeg(Sampled(1, 1)) << "baseline, Huffman coding" << "YCbCr" << "4:4:4";
        QTest::newRow("4:2:2") << MakeJpeg(Sampled(2, 1)) << "baseline, Huffman coding" << "YCbCr" << "4:2:2";
        QTest::newRow("4:4:0") << MakeJpeg(Sampled(1, 2)) << "baseline, Huffman coding" << "YCbCr" << "4:4:0";
        QTest::newRow("4:1:1") << MakeJpeg(Sampled(4, 1)) << "baseline, Huffman coding" << "YCbCr" << "4:1:1";
        // A ratio of 3 x 1 has no name in the 4:x:x style, so the text falls back to the factors
        // of each component in turn: luma 3x1, then both chroma 1x1.
        QTest::newRow("3 x 1, unnamed") << MakeJpeg(Sampled(3, 1)) << "baseline, Huffman coding" << "YCbCr"
                                        << "3x1, 1x1, 1x1";
    }
    void kindAndColours()
    {
        QFETCH(Bytes, jpeg);
        const std::vector<FactLine> lines = DescribePicture("/photos/a.jpg", Facts(jpeg));
        QTEST(LineText(lines, "JPEG"), "kind");
        QTEST(LineText(lines, "Colour"), "colour");
        QTEST(LineText(lines, "Subsampling"), "subsampling");
        // Every row's recipe is 64 by 48, so the size is checked here once for all kinds, the
        // changed frame marker included.
        QCOMPARE(LineText(lines, "Dimensions"), QStringLiteral("64 x 48 pixels"));
    }

    void qualityEstimate_data()
    {
        QTest::addColumn<int>("quality");
        QTest::addColumn<bool>("grayscale");
        // Eight qualities, each in colour and in gray, give 16 rows. Gray files matter because
        // they carry no chroma table to estimate from.
        for (const int quality : {10, 35, 50, 75, 85, 92, 97, 100}) {
            QTest::addRow("colour %d", quality) << quality << false;
            QTest::addRow("gray %d", quality) << quality << true;
        }
    }
    void qualityEstimate()
    {
        QFETCH(int, quality);
        QFETCH(bool, grayscale);
        JpegRecipe recipe;
        recipe.quality = quality;
        recipe.colors = grayscale ? JpegColors::Grayscale : JpegColors::Rgb;
        const PictureFacts facts = Facts(MakeJpeg(recipe));
        // This has to come before the next line, which dereferences the optional. A failed QVERIFY
        // returns from the slot.
        QVERIFY(facts.quality);
        // JPEG stores quantisation tables, not the quality number, so one step of error is
        // accepted: for 50, an estimate of 49 or 51 passes and 48 fails.
        QVERIFY2(std::abs(*facts.quality - quality) <= 1, qPrintable(QString::number(*facts.quality)));
    }

    void profile_data()
    {
        QTest::addColumn<Bytes>("jpeg");
        QTest::addColumn<QString>("profile");
        JpegRecipe p3;
        p3.icc = icc_fixtures::DisplayP3();
        JpegRecipe adobe;
        adobe.app1 = ExifApp1({.adobeRgb = true});
        JpegRecipe broken = p3;
        // An ICC profile opens with a 128-byte header and a 4-byte tag count, so 200 bytes keep
        // those and just 68 bytes after them. The row expects the profile to be reported as
        // embedded all the same, but without a name.
        broken.icc.resize(200);
        QTest::newRow("embedded") << MakeJpeg(p3) << "Display P3";
        QTest::newRow("none") << MakeJpeg({}) << "sRGB (none embedded)";
        // With no ICC profile in the file, the EXIF colour space decides, and the text says where
        // the answer came from.
        QTest::newRow("EXIF's Adobe RGB") << MakeJpeg(adobe) << "Adobe RGB (EXIF)";
        // Without a profile, a gray picture is not said to be sRGB, unlike the colour picture two
        // rows up.
        QTest::newRow("gray, none") << MakeJpeg({64, 48, JpegColors::Grayscale}) << "none embedded";
        QTest::newRow("unreadable") << MakeJpeg(broken) << "embedded, without a name";
    }
    void profile()
    {
        QFETCH(Bytes, jpeg);
        QTEST(QString::fromStdString(Facts(jpeg).profile), "profile");
    }

    void cameraFields_data()
    {
        // Intel order is little-endian and Motorola big-endian. The fields written either way must
        // give the same lines.
        QTest::addColumn<int>("order");
        QTest::newRow("Intel") << static_cast<int>(ByteOrder::Intel);
        QTest::newRow("Motorola") << static_cast<int>(ByteOrder::Motorola);
    }
    void cameraFields()
    {
        QFETCH(int, order);
        CameraExif exif = ACameraShot();
        exif.order = static_cast<ByteOrder>(order);
        JpegRecipe recipe;
        recipe.app1 = CameraExifApp1(exif).app1;
        const std::vector<FactLine> lines = DescribePicture("/photos/2024/a.jpg", Facts(MakeJpeg(recipe)));
        // The list is the whole panel in order, so a line added, dropped or moved fails the test.
        // Location says that a position is stored, not where.
        const std::vector<FactLine> expected = {
            {"File", "a.jpg"},
            {"Folder", "/photos/2024"},
            {"Size", ""},  // compared apart
            {"Dimensions", "64 x 48 pixels"},
            {"JPEG", "baseline, Huffman coding"},
            {"Colour", "YCbCr"},
            {"Subsampling", "4:2:0"},
            {"Quality", "about 90"},
            {"Profile", "sRGB (none embedded)"},
            {"Taken", "2024-06-01 14:03:22"},
            {"Camera", "Canon EOS R5"},
            {"Lens", "RF24-105mm F4 L IS USM"},
            {"Exposure", "1/250 s"},
            {"Aperture", "f/2.8"},
            {"ISO", "400"},
            {"Focal length", "50 mm (75 mm in 35 mm film)"},
            {"Location", "stored"},
        };
        // The counts are compared first because the loop indexes both lists by the same i.
        QCOMPARE(lines.size(), expected.size());
        for (std::size_t i = 0; i < lines.size(); ++i) {
            QCOMPARE(QString::fromStdString(lines[i].label), QString::fromStdString(expected[i].label));
            // An empty expected text skips the comparison of texts; the label and its place are
            // still checked.
            if (!expected[i].text.empty())
                QCOMPARE(QString::fromStdString(lines[i].text), QString::fromStdString(expected[i].text));
        }
    }

    void turnedDimensions()
    {
        JpegRecipe recipe;
        // Orientation 6 is a quarter turn, which swaps the sides: 64 x 48 becomes 48 x 64.
        // Orientation 3, below, is a half turn that keeps them, so no second size is added.
        recipe.app1 = ExifApp1({.orientation = 6});
        QCOMPARE(LineText(DescribePicture("a.jpg", Facts(MakeJpeg(recipe))), "Dimensions"),
                 QStringLiteral("64 x 48 pixels, 48 x 64 as the camera turned it"));
        recipe.app1 = ExifApp1({.orientation = 3});
        QCOMPARE(LineText(DescribePicture("a.jpg", Facts(MakeJpeg(recipe))), "Dimensions"),
                 QStringLiteral("64 x 48 pixels"));
    }

    // A block cut anywhere, or with its values' area gone, shows what is left whole.
    void brokenExif()
    {
        const CameraExifBytes whole = CameraExifApp1(ACameraShot());
        // The cuts run from an empty block upwards, three bytes at a time. The JPEG around the
        // block is whole, so its width must be read whatever became of the EXIF.
        for (std::size_t size = 0; size < whole.app1.size(); size += 3) {
            JpegRecipe recipe;
            recipe.app1 = Truncated(whole.app1, size);
            const PictureFacts facts = Facts(MakeJpeg(recipe));
            QCOMPARE(facts.width, 64);
            // From valuesAt on, all the entries are there. An ISO that was found must be right,
            // but its absence passes here; the cut below requires it.
            if (size >= whole.valuesAt && facts.camera.iso)
                QCOMPARE(*facts.camera.iso, 400u);
        }
        JpegRecipe recipe;
        // Steps of three need not land on valuesAt, so this cut is made apart. A TIFF entry holds
        // values of up to four bytes itself, which keeps the ISO and the 35 mm length, while the
        // make and the eight-byte exposure fraction lie in the area cut off.
        recipe.app1 = Truncated(whole.app1, whole.valuesAt);
        const CameraFacts camera = Facts(MakeJpeg(recipe)).camera;
        // In their entries: still there. In the values' area: gone.
        QCOMPARE(camera.iso.value_or(0), 400u);
        QCOMPARE(camera.focalLength35.value_or(0), 75u);
        QVERIFY(camera.make.empty());
        QVERIFY(!camera.exposure);
    }

    void oddExifValues()
    {
        CameraExif exif;
        exif.make = "NIKON CORPORATION";
        exif.model = "NIKON D850";
        exif.exposure[0] = 13;
        exif.exposure[1] = 10;
        exif.fNumber[0] = 8;
        exif.fNumber[1] = 0;  // no value: left out
        exif.lens = "caf\xC3\xA9\x01";
        JpegRecipe recipe;
        recipe.app1 = CameraExifApp1(exif).app1;
        const std::vector<FactLine> lines = DescribePicture("a.jpg", Facts(MakeJpeg(recipe)));
        // The model already begins with the maker's first word, so the make is not put in front of
        // it.
        QCOMPARE(LineText(lines, "Camera"), QStringLiteral("NIKON D850"));
        QCOMPARE(LineText(lines, "Exposure"), QStringLiteral("1.3 s"));
        QCOMPARE(LineText(lines, "Aperture"), QStringLiteral("(none)"));
        QCOMPARE(LineText(lines, "Lens"), QStringLiteral("caf???"));
        QCOMPARE(LineText(lines, "Location"), QStringLiteral("(none)"));
        QCOMPARE(LineText(lines, "Folder"), QStringLiteral("(none)"));
    }

    // Cut in its header: what came before the cut; cut in its scan data: all of it.
    void cutShort()
    {
        JpegRecipe recipe;
        recipe.app1 = CameraExifApp1(ACameraShot()).app1;
        const Bytes jpeg = MakeJpeg(recipe);
        const std::size_t scan = ScanDataOffset(jpeg);
        // Steps of one byte cover the header and the first 16 bytes of scan data, where a cut can
        // fall inside any field. After that, steps of 97 keep the number of reads down.
        for (std::size_t size = 0; size <= jpeg.size(); size += size < scan + 16 ? 1 : 97) {
            const PictureFacts facts = Facts(Truncated(jpeg, size));
            QCOMPARE(facts.fileBytes, static_cast<std::uint64_t>(std::min(size, jpeg.size())));
            // Before this point just the byte count is checked, as the frame or the EXIF may be
            // missing. From here on the header is complete.
            if (size >= scan) {
                QCOMPARE(facts.width, 64);
                QCOMPARE(QString::fromStdString(facts.camera.model), QStringLiteral("Canon EOS R5"));
            }
        }
        // Lossless: libjpeg reads no further than the frame's kind.
        const PictureFacts lossless = Facts(WithFrameMarker(MakeJpeg({}), 0xC3));
        QVERIFY(lossless.process == JpegProcess::Lossless);
        QCOMPARE(lossless.width, 0);
        // Data that is no JPEG at all still gets its size: the text has 13 characters.
        QCOMPARE(LineText(DescribePicture("a.jpg", Facts(BytesOf("not a picture"))), "Size"),
                 QStringLiteral("13 bytes"));
    }

    void sizesAndTimes()
    {
        QCOMPARE(QString::fromStdString(FileSizeText(1)), QStringLiteral("1 byte"));
        QCOMPARE(QString::fromStdString(FileSizeText(1023)), QStringLiteral("1023 bytes"));
        QCOMPARE(QString::fromStdString(FileSizeText(1024)), QStringLiteral("1 KiB (1,024 bytes)"));
        // 5,123,456 / 1,048,576 is 4.886, shown with one decimal as 4.9.
        QCOMPARE(QString::fromStdString(FileSizeText(5123456)), QStringLiteral("4.9 MiB (5,123,456 bytes)"));
        QCOMPARE(QString::fromStdString(ExposureText({1, 250})), QStringLiteral("1/250 s"));
        // 10/32 s is 0.3125 s; its inverse, 3.2, is rounded to a whole number, giving 1/3.
        QCOMPARE(QString::fromStdString(ExposureText({10, 32})), QStringLiteral("1/3 s"));
        QCOMPARE(QString::fromStdString(ExposureText({2, 1})), QStringLiteral("2 s"));
        QCOMPARE(QString::fromStdString(ExposureText({15, 10})), QStringLiteral("1.5 s"));
    }
};

QTEST_GUILESS_MAIN(PictureFactsTest)
#include "test_picture_facts.moc"
