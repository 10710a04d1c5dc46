// Decoding a JPEG picture at its first draw: the pixels against plain libjpeg,
// the colour layouts, damaged data and the bounds on hostile files.
#include "platform/files/available_memory.h"
#include "platform/failures.h"
#include "platform/picture/jpeg_image.h"
#include "platform/decoding/pixel_format.h"
#include "tests/support/checkout_paths.h"
#include "tests/support/jpeg_fixtures.h"

#include <QDir>
#include <QPainter>
#include <QtTest>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <jerror.h>

namespace {

// Draws the picture's top-left corner, which decodes it at the first call; the
// failure's message, or an empty string.
QString DrawCorner(TJPEGImage& image)
{
    QImage target(16, 16, QImage::Format_RGB32);
    QPainter painter(&target);
    try {
        image.Draw(painter, target.rect());
    } catch (const Exception& failure) {
        return QString::fromStdString(failure.message());
    }
    return QString();
}

QString JpegError(int code)
{
    return QStringLiteral("JPEG error #%1").arg(code);
}

// Row by row: the bitmap's layout (rows padded to 4 bytes), the rows libjpeg
// produced, and for quantised output its colour map.
void VerifySameAsReference(const QImage& bitmap, const ReferenceDecode& reference)
{
    QCOMPARE(bitmap.width(), reference.width);
    QCOMPARE(bitmap.height(), reference.height);
    const int rowBytes = reference.width * reference.components;
    QCOMPARE(bitmap.format(), reference.components == 1 ? QImage::Format_Indexed8 : QImage::Format_RGB888);
    QCOMPARE(bitmap.bytesPerLine(), (rowBytes + 3) & ~3);
    for (int y = 0; y < reference.rowsRead; ++y)
        QVERIFY2(std::memcmp(bitmap.constScanLine(y), reference.pixels.data() + y * rowBytes, rowBytes) == 0,
                 qPrintable(QStringLiteral("row %1 differs").arg(y)));
    if (reference.components == 1)
        QCOMPARE(bitmap.colorTable(), QList<QRgb>(reference.colorMap.begin(), reference.colorMap.end()));
}

Bytes CorpusFile(const char* name)
{
    return ReadFileBytes(CorpusDir() + "/" + name);
}

// A binary PPM's pixels, rows packed.
Bytes PpmPixels(const Bytes& ppm, int& width, int& height)
{
    const std::string text(ppm.begin(), ppm.begin() + 64);
    int maxValue = 0;
    int headerLength = 0;
    std::sscanf(text.c_str(), "P6 %d %d %d%n", &width, &height, &maxValue, &headerLength);
    return Bytes(ppm.begin() + headerLength + 1, ppm.end());
}

}  // namespace

class JpegDecodingTest : public QObject {
    Q_OBJECT
private slots:
    void cleanup();
    void sameAsPlainLibjpeg_data();
    void sameAsPlainLibjpeg();
    void closeToLibjpegTurboReference();
    void fourComponentColors_data();
    void fourComponentColors();
    void bitmapIsDecodedInPlace_data();
    void bitmapIsDecodedInPlace();
    void truncatedScanDataShowsWhatThereIs();
    void scanDataErrorIsReportedOnce();
    void decodesOnceAndDrawsOnlyTheVisiblePart();
    void tooManyScans_data();
    void tooManyScans();
    void libjpegMemoryIsBounded();
    void survivesTheBrokenCorpus();

private:
    std::unique_ptr<TJPEGImage> Load(const Bytes& data)
    {
        auto image = std::make_unique<TJPEGImage>();
        image->LoadFromFile(dir_.Write("picture.jpg", data));
        return image;
    }

    TempDir dir_;
};

void JpegDecodingTest::cleanup()
{
    SetJpegOutputIs8Bit(false);
}

void JpegDecodingTest::sameAsPlainLibjpeg_data()
{
    QTest::addColumn<Bytes>("data");
    QTest::addColumn<bool>("eightBit");

    const JpegRecipe progressive{64, 48, JpegColors::Rgb, true};
    QTest::newRow("baseline") << MakeJpeg({64, 48}) << false;
    QTest::newRow("partial blocks") << MakeJpeg({37, 23}) << false;
    QTest::newRow("one pixel") << MakeJpeg({1, 1}) << false;
    QTest::newRow("progressive") << MakeJpeg(progressive) << false;
    QTest::newRow("restart markers") << MakeJpeg({64, 48, JpegColors::Rgb, false, 0, 3}) << false;
    QTest::newRow("grayscale") << MakeJpeg({37, 23, JpegColors::Grayscale}) << false;
    QTest::newRow("progressive grayscale") << MakeJpeg({37, 23, JpegColors::Grayscale, true}) << false;
    QTest::newRow("8-bit colour") << MakeJpeg({64, 48}) << true;
    QTest::newRow("8-bit progressive") << MakeJpeg(progressive) << true;
    QTest::newRow("8-bit grayscale") << MakeJpeg({37, 23, JpegColors::Grayscale}) << true;
    QTest::newRow("corpus progressive") << CorpusFile("libjpeg-turbo/testimgint.jpg") << false;
    QTest::newRow("corpus arithmetic") << CorpusFile("libjpeg-turbo/testimgari.jpg") << false;
}

void JpegDecodingTest::sameAsPlainLibjpeg()
{
    QFETCH(Bytes, data);
    QFETCH(bool, eightBit);
    SetJpegOutputIs8Bit(eightBit);

    auto image = Load(data);
    const ReferenceDecode reference = DecodeWithLibjpeg(data, eightBit || image->IsGrayscale());
    QCOMPARE(reference.errorCode, 0);
    QCOMPARE(DrawCorner(*image), QString());
    VerifySameAsReference(image->Bitmap(), reference);
}

// An oracle nobody here wrote: the libjpeg-turbo project's reference picture. It
// was not made by this libjpeg's decoder (up to 3 levels apart), so it catches
// misplaced rows, columns and channels rather than rounding.
void JpegDecodingTest::closeToLibjpegTurboReference()
{
    auto image = Load(CorpusFile("libjpeg-turbo/testorig.jpg"));
    QCOMPARE(DrawCorner(*image), QString());
    int width = 0;
    int height = 0;
    const Bytes pixels = PpmPixels(CorpusFile("libjpeg-turbo/testorig.ppm"), width, height);
    const QImage& bitmap = image->Bitmap();
    QCOMPARE(bitmap.size(), QSize(width, height));
    for (int y = 0; y < height; ++y) {
        const uchar* row = bitmap.constScanLine(y);
        for (int i = 0; i < width * 3; ++i)
            QVERIFY2(std::abs(row[i] - pixels[y * width * 3 + i]) <= 3,
                     qPrintable(QStringLiteral("row %1, byte %2").arg(y).arg(i)));
    }
}

void JpegDecodingTest::fourComponentColors_data()
{
    QTest::addColumn<JpegColors>("colors");
    QTest::addColumn<bool>("eightBit");

    QTest::newRow("Adobe CMYK") << JpegColors::AdobeCmyk << false;
    QTest::newRow("Adobe YCCK") << JpegColors::AdobeYcck << false;
    QTest::newRow("plain CMYK") << JpegColors::PlainCmyk << false;
    QTest::newRow("Adobe CMYK, 8-bit setting") << JpegColors::AdobeCmyk << true;
}

void JpegDecodingTest::fourComponentColors()
{
    QFETCH(JpegColors, colors);
    QFETCH(bool, eightBit);
    SetJpegOutputIs8Bit(eightBit);

    auto image = Load(MakeJpeg({64, 64, colors, false, 0, 0, 100}));
    QCOMPARE(DrawCorner(*image), QString());
    const QImage& bitmap = image->Bitmap();
    QCOMPARE(bitmap.format(), QImage::Format_RGB888);
    const struct {
        QPoint at;
        QRgb color;
    } quadrants[] = {{{16, 16}, qRgb(0, 255, 255)},   // cyan
                     {{48, 16}, qRgb(255, 0, 255)},   // magenta
                     {{16, 48}, qRgb(255, 255, 0)},   // yellow
                     {{48, 48}, qRgb(127, 127, 127)}};  // half black
    for (const auto& quadrant : quadrants) {
        const QRgb got = bitmap.pixel(quadrant.at);
        const int off = std::max({std::abs(qRed(got) - qRed(quadrant.color)), std::abs(qGreen(got) - qGreen(quadrant.color)),
                                  std::abs(qBlue(got) - qBlue(quadrant.color))});
        QVERIFY2(off <= 3, qPrintable(QStringLiteral("at (%1, %2): %3")
                                          .arg(quadrant.at.x()).arg(quadrant.at.y()).arg(got, 8, 16)));
    }
}

void JpegDecodingTest::bitmapIsDecodedInPlace_data()
{
    QTest::addColumn<JpegRecipe>("recipe");
    QTest::newRow("24-bit") << JpegRecipe{1024, 1024};
    QTest::newRow("quantised") << JpegRecipe{2048, 1024, JpegColors::Grayscale};
}

// Large bitmaps start on a huge-page boundary of their own mapping: still so after
// decoding means nothing (the colour table, a detach) copied the pixels.
void JpegDecodingTest::bitmapIsDecodedInPlace()
{
    QFETCH(JpegRecipe, recipe);
    auto image = Load(MakeJpeg(recipe));
    QCOMPARE(DrawCorner(*image), QString());
    QVERIFY(image->Bitmap().sizeInBytes() >= (2 << 20));
    QCOMPARE(reinterpret_cast<quintptr>(image->Bitmap().constBits()) % (2 << 20), quintptr{0});
}

// libjpeg only warns about missing data and fills the rest: no failure, and the
// rows that were there show.
void JpegDecodingTest::truncatedScanDataShowsWhatThereIs()
{
    const Bytes whole = MakeJpeg({64, 256});
    const std::size_t scan = ScanDataOffset(whole);
    const Bytes cut = Truncated(whole, scan + (whole.size() - scan) / 2);

    auto image = Load(cut);
    QCOMPARE(DrawCorner(*image), QString());
    const ReferenceDecode reference = DecodeWithLibjpeg(cut, false);
    QCOMPARE(reference.errorCode, 0);
    VerifySameAsReference(image->Bitmap(), reference);
    const ReferenceDecode complete = DecodeWithLibjpeg(whole, false);
    QVERIFY(std::memcmp(image->Bitmap().constScanLine(0), complete.pixels.data(), 64 * 3) == 0);
}

// A second start-of-image marker inside the scan data: libjpeg decodes every row
// (zeros after the marker) and fails when it reads the marker at the end.
void JpegDecodingTest::scanDataErrorIsReportedOnce()
{
    const Bytes damaged = WithMarkerInScanData(MakeJpeg({64, 256}), 0.5, 0xD8);
    auto image = Load(damaged);
    QVERIFY(!image->Decoding());
    QCOMPARE(DrawCorner(*image), JpegError(JERR_SOI_DUPLICATE));
    const JpegDecoding* decoding = image->Decoding();
    QVERIFY(decoding);
    const ReferenceDecode reference = DecodeWithLibjpeg(damaged, false);
    QCOMPARE(reference.errorCode, JERR_SOI_DUPLICATE);
    VerifySameAsReference(image->Bitmap(), reference);

    QCOMPARE(DrawCorner(*image), QString());
    QCOMPARE(image->Decoding(), decoding);  // decoded once
}

void JpegDecodingTest::decodesOnceAndDrawsOnlyTheVisiblePart()
{
    auto image = Load(MakeJpeg({64, 48}));
    QVERIFY(!image->Decoding());
    QImage target(100, 100, QImage::Format_RGB32);
    target.fill(Qt::black);
    const QRect visible(10, 20, 100, 5);  // reaches past the picture's right edge
    {
        QPainter painter(&target);
        image->Draw(painter, visible);
        const JpegDecoding* decoding = image->Decoding();
        QVERIFY(decoding);
        image->Draw(painter, QRect(0, 0, 1, 1));
        QCOMPARE(image->Decoding(), decoding);
    }
    const QImage& bitmap = image->Bitmap();
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x) {
            const bool drawn = (visible & bitmap.rect()).contains(x, y) || (x == 0 && y == 0);
            QCOMPARE(target.pixel(x, y), drawn ? bitmap.pixel(x, y) : qRgb(0, 0, 0));
        }
}

void JpegDecodingTest::tooManyScans_data()
{
    QTest::addColumn<int>("scans");
    QTest::addColumn<QString>("failure");

    const QString tooMany = QStringLiteral("Too many scans in a progressive JPEG (more than 100)");
    QTest::newRow("100 scans") << 100 << QString();
    QTest::newRow("101 scans") << 101 << tooMany;
    QTest::newRow("191 scans") << 191 << tooMany;
}

void JpegDecodingTest::tooManyScans()
{
    QFETCH(int, scans);
    QFETCH(QString, failure);
    auto image = Load(MakeJpeg({32, 32, JpegColors::Rgb, true, scans}));
    QCOMPARE(DrawCorner(*image), failure);
    QCOMPARE(DrawCorner(*image), QString());
}

// A 613-byte file declaring 49157 x 27397 progressive pixels: libjpeg would want
// gigabytes for its coefficients and the bitmap as many; where they do not fit the
// available memory, the load refuses it at once.
void JpegDecodingTest::libjpegMemoryIsBounded()
{
    const Bytes data = CorpusFile("broken-jpeg/6903d4538fd33c8fd0ded32cb30d618e.jpg");
    QCOMPARE(data.size(), std::size_t{613});
    OverrideAvailableMemory(std::uint64_t{6} << 30);
    TJPEGImage image;
    QString failure;
    try {
        image.LoadFromFile(dir_.Write("picture.jpg", data));
    } catch (const Exception& refused) {
        failure = QString::fromStdString(refused.message());
    }
    OverrideAvailableMemory(std::nullopt);
    QCOMPARE(failure, QStringLiteral("Out of memory"));
}

// Files nobody here made: each loads or fails with the program's own failure, and
// a shown one reports at most one failure however often it is drawn.
void JpegDecodingTest::survivesTheBrokenCorpus()
{
    const QDir corpus(CorpusPath(QStringLiteral("broken-jpeg")));
    const QStringList names = corpus.entryList({QStringLiteral("*.jpg")}, QDir::Files, QDir::Name);
    QVERIFY(names.size() > 90);
    for (const QString& name : names) {
        TJPEGImage image;
        try {
            image.LoadFromFile(QFile::encodeName(corpus.filePath(name)).toStdString());
        } catch (const Exception&) {
            continue;
        }
        DrawCorner(image);
        QVERIFY2(DrawCorner(image).isEmpty(), qPrintable(name));
    }
}

QTEST_MAIN(JpegDecodingTest)
#include "test_jpeg_decoding.moc"
