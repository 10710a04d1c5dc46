// The shown picture decodes on a thread of its own, or at once when it is small:
// rows arrive top-down while the event loop runs, the pixels are those of a plain
// decoding, a file that ends early costs what it holds, and a picture that goes
// stops its decoding without a trace.
#include "platform/controls/t_image.h"
#include "platform/files/available_memory.h"
#include "platform/files/file_bytes.h"
#include "platform/decoding/background_work.h"
#include "platform/picture/jpeg_decoding.h"
#include "platform/picture/jpeg_image.h"
#include "platform/decoding/pixel_format.h"
#include "tests/support/decoding_count.h"
#include "tests/support/jpeg_fixtures.h"
#include "tests/support/posted_events.h"
#include "tests/support/shown_jpeg.h"

#include <QElapsedTimer>
#include <QtTest>

#include <jerror.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <thread>

// The data tables of the tests hold these enums as columns, and addColumn and QFETCH can carry
// only types the meta-type system knows, so both are declared before any test uses them.
Q_DECLARE_METATYPE(DecodingState)
Q_DECLARE_METATYPE(JpegDecoding::Where)

namespace {

// The colour under every paint. qRgb sets the alpha byte to 255, as 32-bit RGB images have it, so
// whole pixels can be compared as single numbers.
const QRgb kFace = qRgb(1, 2, 3);

// When a picture goes, for the test of its decoding stopping.
enum class GoesAt { Once, AfterATurn, FirstRows };

// Paints synchronously into an image filled with the face. The empty render flags leave out the
// window background and child widgets, which the defaults would draw, so a pixel the control does
// not paint keeps the face colour.
QImage Paint(TImage& control)
{
    QImage target(control.size(), QImage::Format_RGB32);
    target.fill(kFace);
    control.render(&target, QPoint(), QRegion(), QWidget::RenderFlags());
    return target;
}

// Keeps the headers whole and cuts only behind them. The fraction is of all bytes from the scan
// data to the end of the file, later scans of a progressive file included: with scan data at 600
// in a file of 2600 bytes, 0.2 keeps 600 + 400 = 1000 bytes.
Bytes CutInFirstScan(const Bytes& whole, double fraction)
{
    const std::size_t scan = ScanDataOffset(whole);
    return Truncated(whole, scan + static_cast<std::size_t>(double(whole.size() - scan) * fraction));
}

// The process's resident memory as the kernel reports it, or -1 when there is no reading.
long ResidentKiB()
{
    long kib = -1;
    if (std::FILE* status = std::fopen("/proc/self/status", "r")) {
        char line[256];
        // Each line is tried against the pattern. One that does not begin with VmRSS: converts
        // nothing and leaves kib as it was, so the lines after the match do no harm.
        while (std::fgets(line, sizeof line, status))
            std::sscanf(line, "VmRSS: %ld kB", &kib);
        std::fclose(status);
    }
    return kib;
}

}  // namespace

class BackgroundDecodingTest : public QObject {
    Q_OBJECT
private slots:
    void cleanup();
    void rowsArriveTopDownOverTheFace();
    void truncatedFilesGiveThePixelsOfAPlainDecoding_data();
    void truncatedFilesGiveThePixelsOfAPlainDecoding();
    void hugeDeclaredSizeCostsWhatTheFileHolds();
    void aPictureThatGoesStopsItsDecoding_data();
    void aPictureThatGoesStopsItsDecoding();
    void aDecodingEndsInOneState_data();
    void aDecodingEndsInOneState();
    void aChangeOfScaleIsOneNewDecoding();
    void aSmallPictureDecodesAtOnceInTwoParts_data();
    void aSmallPictureDecodesAtOnceInTwoParts();
    void aSmallPictureInAWindowNotOnTheScreenYetDecodesOnAThread();
    void onlyPicturesCertainToDecodeWithinAFrameDecodeAtOnce_data();
    void onlyPicturesCertainToDecodeWithinAFrameDecodeAtOnce();
    void aFailedPictureIsBlackBelowItsRowsInMemoryUsedBefore_data();
    void aFailedPictureIsBlackBelowItsRowsInMemoryUsedBefore();
    void aFailureIsReportedOnceWhateverTheScale();
    void newsMayLetThePictureGo_data();
    void newsMayLetThePictureGo();

private:
    // One directory serves all the tests, and several write files of the same name (small.jpg,
    // damaged.jpg, big.jpg), so each test writes its file before it loads it.
    TempDir dir_;
};

void BackgroundDecodingTest::cleanup()
{
    // The 8-bit setting is global and one test turns it on; left on, it would change the bitmap
    // format in the tests that follow.
    SetJpegOutputIs8Bit(false);
    // Thread counts are compared exactly in these tests, so a thread left by one test would spoil
    // the count of the next.
    QTRY_COMPARE(BackgroundThreadCount(), 0);
}

// Whatever a paint catches of a decoding under way: final rows on top, the face
// below, never anything else.
void BackgroundDecodingTest::rowsArriveTopDownOverTheFace()
{
    TImage control;
    control.resize(600, 2400);
    control.Picture().LoadFromFile(dir_.Write("tall.jpg", MakeJpeg({600, 2400, JpegColors::Rgb, false, 0, 0, 95})));
    const QImage early = Paint(control);
    QTRY_VERIFY(ShownJpeg(control).IsDecoded());
    const QImage& bitmap = ShownJpeg(control).Bitmap();
    const QImage final = bitmap.convertToFormat(QImage::Format_RGB32);
    int firstFace = early.height();
    for (int y = 0; y < early.height(); ++y)
        if (early.pixel(0, y) == kFace && early.pixel(599, y) == kFace) {
            firstFace = y;
            break;
        }
    for (int y = 0; y < early.height(); ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(early.constScanLine(y));
        const QRgb* want = reinterpret_cast<const QRgb*>(final.constScanLine(y));
        for (int x = 0; x < early.width(); ++x)
            QVERIFY2(row[x] == (y < firstFace ? want[x] : kFace), qPrintable(QStringLiteral("(%1, %2)").arg(x).arg(y)));
    }
    QCOMPARE(Paint(control), final);
}

void BackgroundDecodingTest::truncatedFilesGiveThePixelsOfAPlainDecoding_data()
{
    QTest::addColumn<Bytes>("data");
    QTest::addColumn<bool>("eightBit");

    QTest::newRow("4:2:0 colour") << CutInFirstScan(MakeJpeg({96, 1200}), 0.2) << false;
    // Neither side fills whole 16-pixel blocks: 37 is 2 x 16 + 5 and 999 is 62 x 16 + 7, so the
    // right and bottom edges are made from partial blocks.
    QTest::newRow("odd size") << CutInFirstScan(MakeJpeg({37, 999}), 0.3) << false;
    // With 4:2:0 colour a block unit is 16 pixels wide, so a row of 96 pixels has 6. A restart
    // every 5 units drifts against the rows; the next case, with 6, restarts exactly at each row's
    // start.
    QTest::newRow("restart markers") << CutInFirstScan(MakeJpeg({96, 1200, JpegColors::Rgb, false, 0, 5}), 0.2) << false;
    QTest::newRow("restart markers, one a row")
        << CutInFirstScan(MakeJpeg({96, 1200, JpegColors::Rgb, false, 0, 6}), 0.2) << false;
    QTest::newRow("grayscale (quantised)") << CutInFirstScan(MakeJpeg({96, 1200, JpegColors::Grayscale}), 0.2) << false;
    QTest::newRow("8-bit colour") << CutInFirstScan(MakeJpeg({96, 1200}), 0.2) << true;
    QTest::newRow("progressive") << CutInFirstScan(MakeJpeg({96, 1200, JpegColors::Rgb, true}), 0.3) << false;
    QTest::newRow("declares more than it holds")
        << CutInFirstScan(WithDeclaredSize(MakeJpeg({64, 48}), 200, 3000), 0.5) << false;
}

// The rows made from the repetition, and every other row, are the plain decoding's.
void BackgroundDecodingTest::truncatedFilesGiveThePixelsOfAPlainDecoding()
{
    QFETCH(Bytes, data);
    QFETCH(bool, eightBit);
    SetJpegOutputIs8Bit(eightBit);

    TImage control;
    control.resize(100, 100);
    QStringList reports;
    control.OnDrawFailure = [&](const std::string& message) { reports << QString::fromStdString(message); };
    control.Picture().LoadFromFile(dir_.Write("cut.jpg", data));
    Paint(control);
    QTRY_VERIFY(ShownJpeg(control).IsDecoded());
    const QImage& bitmap = ShownJpeg(control).Bitmap();
    const bool quantized = bitmap.format() == QImage::Format_Indexed8;
    const ReferenceDecode reference = DecodeWithLibjpeg(data, quantized);
    QCOMPARE(reference.errorCode, 0);
    QCOMPARE(reference.rowsRead, bitmap.height());
    QCOMPARE(bitmap.width(), reference.width);
    QCOMPARE(reference.components, quantized ? 1 : 3);
    const int rowBytes = reference.width * reference.components;
    for (int y = 0; y < reference.height; ++y)
        QVERIFY2(std::memcmp(bitmap.constScanLine(y), reference.pixels.data() + y * rowBytes, rowBytes) == 0,
                 qPrintable(QStringLiteral("row %1 differs").arg(y)));
    QCOMPARE(reports, QStringList());
}

// 65500 x 65500 declared by a file of a few hundred bytes: shown at once, and the
// memory used is the part painted, not the 12.9 GB bitmap.
void BackgroundDecodingTest::hugeDeclaredSizeCostsWhatTheFileHolds()
{
    const Bytes data = CutInFirstScan(WithDeclaredSize(MakeJpeg({64, 48, JpegColors::Rgb, false, 0, 0, 50}), 65500, 65500), 0.5);
    QVERIFY(data.size() < 2000);
    OverrideAvailableMemory(std::uint64_t{16} << 30);
    const long before = ResidentKiB();
    {
        TImage control;
        control.resize(546, 397);
        control.Picture().LoadFromFile(dir_.Write("huge.jpg", data));
        QTRY_VERIFY(ShownJpeg(control).IsDecoded());
        const QImage painted = Paint(control);
        QCOMPARE(painted.pixel(300, 396), painted.pixel(300, 300));  // the repeating rows, made
        QVERIFY(painted.pixel(300, 396) != kFace);
        QVERIFY2(ResidentKiB() - before < 1024 * 1024, qPrintable(QString::number(ResidentKiB() - before)));
    }
    OverrideAvailableMemory(std::nullopt);
}

void BackgroundDecodingTest::aPictureThatGoesStopsItsDecoding_data()
{
    QTest::addColumn<int>("moment");
    QTest::newRow("at once") << int(GoesAt::Once);
    QTest::newRow("after a turn") << int(GoesAt::AfterATurn);
    QTest::newRow("mid-way") << int(GoesAt::FirstRows);
}

// Replaced or destroyed with its control at any moment: its thread ends, nothing is
// reported, and the next picture decodes as usual. Mid-way is when its first rows
// have come, of a picture large enough to take many times that long to complete.
void BackgroundDecodingTest::aPictureThatGoesStopsItsDecoding()
{
    QFETCH(int, moment);
    const auto at = GoesAt(moment);
    static const Bytes progressive = MakeJpeg({3000, 2000, JpegColors::Rgb, true});
    static const Bytes baseline = MakeJpeg({6000, 4000});
    const std::string bigPath = dir_.Write("big.jpg", at == GoesAt::FirstRows ? baseline : progressive);
    const auto waitFor = [&](TImage& control) {
        if (at == GoesAt::AfterATurn)
            QCoreApplication::processEvents();
        while (at == GoesAt::FirstRows && ShownJpeg(control).RowsDecoded() == 0 && !ShownJpeg(control).IsDecoded())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    };
    QStringList reports;
    {
        TImage control;
        control.resize(546, 397);
        control.OnDrawFailure = [&](const std::string& message) { reports << QString::fromStdString(message); };
        control.Picture().LoadFromFile(bigPath);
        QCOMPARE(BackgroundThreadCount(), 1);
        waitFor(control);
        QVERIFY(!ShownJpeg(control).IsDecoded());
        control.Picture().LoadFromFile(dir_.Write("small.jpg", MakeJpeg({64, 48})));
        QTRY_VERIFY(ShownJpeg(control).IsDecoded());
        control.Picture().LoadFromFile(bigPath);
        waitFor(control);
    }
    QTRY_COMPARE(BackgroundThreadCount(), 0);
    QVERIFY(HandlePostedEvents());
    QCOMPARE(reports, QStringList());
}

void BackgroundDecodingTest::aDecodingEndsInOneState_data()
{
    QTest::addColumn<Bytes>("data");
    QTest::addColumn<JpegDecoding::Where>("where");
    QTest::addColumn<bool>("cancel");
    QTest::addColumn<DecodingState>("state");
    QTest::addColumn<QString>("failure");
    const Bytes whole = MakeJpeg({400, 300});
    // A second start-of-image marker halfway through the scan data. libjpeg raises an error for
    // it, unlike for missing data, so the decoding fails instead of filling in the rest.
    const Bytes damaged = WithMarkerInScanData(whole, 0.5, 0xD8);
    const QString duplicateStart = QStringLiteral("JPEG error #%1").arg(JERR_SOI_DUPLICATE);
    using Where = JpegDecoding::Where;
    QTest::newRow("complete") << whole << Where::Background << false << DecodingState::Complete << QString();
    QTest::newRow("failed") << damaged << Where::Background << false << DecodingState::Failed << duplicateStart;
    // This picture is large so that it is still decoding when the cancel comes. The cancelled case
    // at once can use the small one, because the cancel follows the start with no event-loop turn
    // between.
    QTest::newRow("cancelled") << MakeJpeg({3000, 2000, JpegColors::Rgb, true}) << Where::Background << true
                               << DecodingState::Cancelled << QString();
    QTest::newRow("complete, at once") << whole << Where::AtOnce << false << DecodingState::Complete << QString();
    QTest::newRow("failed, at once") << damaged << Where::AtOnce << false << DecodingState::Failed << duplicateStart;
    QTest::newRow("cancelled, at once") << whole << Where::AtOnce << true << DecodingState::Cancelled << QString();
}

// A decoding goes from Decoding to exactly one end, and tells of it once; a
// cancelled one tells nothing.
void BackgroundDecodingTest::aDecodingEndsInOneState()
{
    QFETCH(Bytes, data);
    QFETCH(JpegDecoding::Where, where);
    QFETCH(bool, cancel);
    QFETCH(DecodingState, state);
    QFETCH(QString, failure);
    // Loaded only for the width and height the decoding below has to be given.
    TJPEGImage header;
    header.LoadFromFile(dir_.Write("one.jpg", data));
    auto bytes = std::make_shared<const FileBytes>(ReadPictureFile(dir_.FilePath("one.jpg")));
    JpegDecoding decoding(bytes, DecodeSettings{}, QSize(header.Width(), header.Height()), 0);
    QCOMPARE(decoding.State(), DecodingState::Decoding);
    int ended = 0;
    // Only the end is listened for; the first callback stays empty.
    decoding.Start({{}, [&] { ++ended; }}, where);
    if (cancel) {
        decoding.Cancel();
        // Nothing announces a cancelled decoding, so the test waits for its thread to end and then
        // empties the queue. Only after that does a count of 0 prove that no news was sent.
        QTRY_COMPARE(BackgroundThreadCount(), 0);
        QVERIFY(HandlePostedEvents());
    } else {
        QTRY_COMPARE(ended, 1);
    }
    QCOMPARE(decoding.State(), state);
    QCOMPARE(QString::fromStdString(decoding.Failure()), failure);
    QCOMPARE(ended, cancel ? 0 : 1);
}

// The shown picture at another scale: the decoding under way is dropped and one
// new decoding makes the bitmap at the new size.
void BackgroundDecodingTest::aChangeOfScaleIsOneNewDecoding()
{
    TImage control;
    control.resize(546, 397);
    control.Picture().LoadFromFile(dir_.Write("scaled.jpg", MakeJpeg({3000, 2000, JpegColors::Rgb, true})));
    const JpegDecoding* full = ShownJpeg(control).Decoding();
    QCOMPARE(full->State(), DecodingState::Decoding);
    QCOMPARE(full->BitmapSoFar().size(), QSize(3000, 2000));
    const DecodingCount decodes(control.Picture());

    const_cast<TJPEGImage&>(ShownJpeg(control)).SetDecodeScale(2);
    const JpegDecoding* quarter = ShownJpeg(control).Decoding();
    QVERIFY(quarter);
    QCOMPARE(quarter->State(), DecodingState::Decoding);
    QCOMPARE(quarter->BitmapSoFar().size(), QSize(750, 500));
    QCOMPARE(decodes(), 1);
    QTRY_VERIFY(ShownJpeg(control).IsDecoded());
    QCOMPARE(ShownJpeg(control).Decoding()->State(), DecodingState::Complete);
    QCOMPARE(Paint(control).pixel(100, 100), ShownJpeg(control).Bitmap().pixel(100, 100));
    QCOMPARE(decodes(), 1);
}

void BackgroundDecodingTest::aSmallPictureDecodesAtOnceInTwoParts_data()
{
    QTest::addColumn<Bytes>("data");
    QTest::addColumn<bool>("painted");
    QTest::addColumn<QString>("failure");
    const Bytes baseline = MakeJpeg({800, 600});
    QTest::newRow("baseline") << baseline << true << QString();
    QTest::newRow("baseline, never painted") << baseline << false << QString();
    QTest::newRow("progressive") << MakeJpeg({640, 480, JpegColors::Rgb, true}) << true << QString();
    QTest::newRow("grayscale (quantised)") << MakeJpeg({800, 600, JpegColors::Grayscale}) << true << QString();
    // The damage lies 0.6 of the way through the scan data, while the control shows only the top
    // 200 of 600 rows, so the first paint succeeds and the failure comes later from the event
    // loop.
    QTest::newRow("damaged below the painted rows")
        << WithMarkerInScanData(baseline, 0.6, 0xD8) << true << QStringLiteral("JPEG error #%1").arg(JERR_SOI_DUPLICATE);
}

// On the window's thread, and still in the order a thread's decoding keeps: the
// first paint makes the rows it shows, the rest and every piece of news come from
// the event loop, never from inside the load or the paint.
void BackgroundDecodingTest::aSmallPictureDecodesAtOnceInTwoParts()
{
    QFETCH(Bytes, data);
    QFETCH(bool, painted);
    QFETCH(QString, failure);
    TImage control;
    control.resize(300, 200);
    QStringList reports;
    control.OnDrawFailure = [&](const std::string& message) { reports << QString::fromStdString(message); };
    control.Picture().LoadFromFile(dir_.Write("small.jpg", data));
    const TJPEGImage& shown = ShownJpeg(control);
    QVERIFY(shown.DecodesWithinAFrame());
    QCOMPARE(shown.RowsDecoded(), 0);
    QImage first;
    if (painted) {
        first = Paint(control);
        QVERIFY2(shown.RowsDecoded() >= 200 && shown.RowsDecoded() < shown.Height(),
                 qPrintable(QString::number(shown.RowsDecoded())));
        QVERIFY(!shown.IsDecoded());
    }
    QCOMPARE(reports, QStringList());
    QTRY_VERIFY(shown.IsDecoded());
    QCOMPARE(QString::fromStdString(shown.DecodeFailure()), failure);
    if (painted)
        QCOMPARE(Paint(control), first);
    if (failure.isEmpty()) {
        const QImage& bitmap = shown.Bitmap();
        const ReferenceDecode reference = DecodeWithLibjpeg(data, bitmap.format() == QImage::Format_Indexed8);
        QCOMPARE(reference.rowsRead, bitmap.height());
        const int rowBytes = reference.width * reference.components;
        for (int y = 0; y < reference.height; ++y)
            QVERIFY2(std::memcmp(bitmap.constScanLine(y), reference.pixels.data() + y * rowBytes, rowBytes) == 0,
                     qPrintable(QStringLiteral("row %1 differs").arg(y)));
    }
    QTRY_COMPARE(reports, failure.isEmpty() ? QStringList() : QStringList{failure});
    QCOMPARE(BackgroundThreadCount(), 0);
}

// Shown, a window paints nothing until it is on the screen: its rows come from a
// thread meanwhile, without a paint or a turn of the event loop.
void BackgroundDecodingTest::aSmallPictureInAWindowNotOnTheScreenYetDecodesOnAThread()
{
    const Bytes data = MakeJpeg({800, 600});
    TImage control;
    control.resize(300, 200);
    control.show();
    QVERIFY(!control.windowHandle()->isExposed());
    control.Picture().LoadFromFile(dir_.Write("small.jpg", data));
    const TJPEGImage& shown = ShownJpeg(control);
    QVERIFY(shown.DecodesWithinAFrame());
    QElapsedTimer waited;
    waited.start();
    while (!shown.IsDecoded() && shown.RowsDecoded() < shown.Height() && waited.elapsed() < 60000)
        std::this_thread::yield();
    QCOMPARE(shown.RowsDecoded(), shown.Height());
    QTRY_VERIFY(shown.IsDecoded());
    QCOMPARE(QString::fromStdString(shown.DecodeFailure()), QString());
    const QImage& bitmap = shown.Bitmap();
    const ReferenceDecode reference = DecodeWithLibjpeg(data, bitmap.format() == QImage::Format_Indexed8);
    const int rowBytes = reference.width * reference.components;
    for (int y = 0; y < reference.height; ++y)
        QVERIFY2(std::memcmp(bitmap.constScanLine(y), reference.pixels.data() + y * rowBytes, rowBytes) == 0,
                 qPrintable(QStringLiteral("row %1 differs").arg(y)));
    QTRY_COMPARE(BackgroundThreadCount(), 0);
}

void BackgroundDecodingTest::onlyPicturesCertainToDecodeWithinAFrameDecodeAtOnce_data()
{
    QTest::addColumn<Bytes>("data");
    QTest::addColumn<bool>("atOnce");
    // These rows enclose the limits: 2048 x 1024 = 2,097,152 pixels pass and 2,100,000 do not; for
    // progressive files 1,048,576 pass and 1,100,000 do not. Changing a limit means choosing new
    // sizes on both sides of it.
    QTest::newRow("2 MP") << MakeJpeg({2048, 1024}) << true;
    QTest::newRow("over 2 MP") << MakeJpeg({2100, 1000}) << false;
    QTest::newRow("1 MP progressive") << MakeJpeg({1024, 1024, JpegColors::Rgb, true}) << true;
    QTest::newRow("over 1 MP progressive") << MakeJpeg({1100, 1000, JpegColors::Rgb, true}) << false;
    // Only 65,536 pixels, far below the size limit, so it is the number of scans that rules it
    // out.
    QTest::newRow("progressive in 40 scans") << MakeJpeg({256, 256, JpegColors::Rgb, true, 40}) << false;
    QTest::newRow("a few bytes declaring a huge picture")
        << WithDeclaredSize(MakeJpeg({64, 48}), 65500, 65500) << false;
}

// Every scan of a progressive file passes over the whole picture: a small one in
// many scans, or a huge one declared by a few bytes, would hold the window.
void BackgroundDecodingTest::onlyPicturesCertainToDecodeWithinAFrameDecodeAtOnce()
{
    QFETCH(Bytes, data);
    QFETCH(bool, atOnce);
    TJPEGImage picture;
    picture.LoadFromFile(dir_.Write("which.jpg", data));
    QCOMPARE(picture.DecodesWithinAFrame(), atOnce);
}

void BackgroundDecodingTest::aFailedPictureIsBlackBelowItsRowsInMemoryUsedBefore_data()
{
    QTest::addColumn<JpegRecipe>("recipe");
    // 307,200 pixels, under the progressive limit of about a million; the next row has 1,100,000
    // and goes to a thread. Both paths have to blacken what they did not make.
    QTest::newRow("decoded at once") << JpegRecipe{640, 480, JpegColors::Rgb, true};
    QTest::newRow("decoded on a thread") << JpegRecipe{1100, 1000, JpegColors::Rgb, true};
}

// A small bitmap's memory serves the next picture of its size with the earlier
// pixels still in it: a failure must not leave them showing. (A progressive file
// that fails in its scans has made no row.)
void BackgroundDecodingTest::aFailedPictureIsBlackBelowItsRowsInMemoryUsedBefore()
{
    QFETCH(JpegRecipe, recipe);
    const Bytes whole = MakeJpeg(recipe);
    const Bytes damaged = WithMarkerInScanData(whole, 0.5, 0xD8);
    const ReferenceDecode reference = DecodeWithLibjpeg(damaged, false);
    QVERIFY(reference.rowsRead < recipe.height);
    TImage control;
    control.resize(100, 100);
    control.Picture().LoadFromFile(dir_.Write("whole.jpg", whole));
    QTRY_VERIFY(ShownJpeg(control).IsDecoded());
    control.Picture().LoadFromFile(dir_.Write("damaged.jpg", damaged));
    QTRY_VERIFY(ShownJpeg(control).IsDecoded());
    QCOMPARE(ShownJpeg(control).Decoding()->State(), DecodingState::Failed);
    const QImage& bitmap = ShownJpeg(control).Bitmap();
    const int rowBytes = recipe.width * 3;
    for (int y = 0; y < recipe.height; ++y) {
        const unsigned char* row = bitmap.constScanLine(y);
        const bool same = y < reference.rowsRead
            ? std::memcmp(row, reference.pixels.data() + y * rowBytes, rowBytes) == 0
            : std::all_of(row, row + rowBytes, [](unsigned char value) { return value == 0; });
        QVERIFY2(same, qPrintable(QStringLiteral("row %1").arg(y)));
    }
}

void BackgroundDecodingTest::aFailureIsReportedOnceWhateverTheScale()
{
    TImage control;
    control.resize(546, 397);
    QStringList reports;
    control.OnDrawFailure = [&](const std::string& message) { reports << QString::fromStdString(message); };
    control.Picture().LoadFromFile(dir_.Write("damaged.jpg", WithMarkerInScanData(MakeJpeg({800, 600}), 0.5, 0xD8)));
    QTRY_VERIFY(ShownJpeg(control).IsDecoded());
    QCOMPARE(ShownJpeg(control).Decoding()->State(), DecodingState::Failed);
    const_cast<TJPEGImage&>(ShownJpeg(control)).SetDecodeScale(4);
    QTRY_VERIFY(ShownJpeg(control).IsDecoded());
    QCOMPARE(ShownJpeg(control).Decoding()->State(), DecodingState::Failed);
    QVERIFY(HandlePostedEvents());
    QCOMPARE(reports, QStringList{QStringLiteral("JPEG error #%1").arg(JERR_SOI_DUPLICATE)});
}

void BackgroundDecodingTest::newsMayLetThePictureGo_data()
{
    QTest::addColumn<bool>("atTheEnd");
    QTest::newRow("rows under way") << false;
    QTest::newRow("the last rows") << true;
}

// Whoever hears a decoding's news may let the picture go right there (a display
// replacing it): the decoding tells nothing more and touches nothing of it after.
void BackgroundDecodingTest::newsMayLetThePictureGo()
{
    QFETCH(bool, atTheEnd);
    auto picture = std::make_unique<TJPEGImage>();
    picture->LoadFromBytes(std::make_shared<const FileBytes>(
        ReadPictureFile(dir_.Write("big.jpg", MakeJpeg({2400, 1600, JpegColors::Rgb, true})))));
    int heardAfter = 0;
    GraphicEvents events;
    // Destroys the picture from inside its own callback. With atTheEnd false the first news does
    // it; otherwise only news that finds the picture decoded. A call that comes once the picture
    // is gone is counted.
    events.changed = [&](const QRect&) {
        if (!picture)
            ++heardAfter;
        else if (!atTheEnd || picture->IsDecoded())
            picture.reset();
    };
    // An end heard while the picture still exists is allowed and counts nothing. It does not let
    // the picture go either, so only changed can meet the wait below.
    events.ended = [&] { heardAfter += picture ? 0 : 1; };
    picture->StartDecoding(std::move(events));
    if (atTheEnd) {
        // Nothing taken until the decoding's thread has ended: its last news then
        // carries rows and the end together, whatever the machine's pace.
        QElapsedTimer waited;
        waited.start();
        // Yields rather than running the event loop, so the posted news stays in the queue. The
        // 60-second bound keeps a stuck thread from hanging the test.
        while (BackgroundThreadCount() > 0 && waited.elapsed() < 60000)
            std::this_thread::yield();
    }
    QTRY_VERIFY_WITH_TIMEOUT(!picture, 60000);
    QTRY_COMPARE(BackgroundThreadCount(), 0);
    QVERIFY(HandlePostedEvents());
    QCOMPARE(heardAfter, 0);
}

// Supplies main() with the application object the widgets need. The moc output is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(BackgroundDecodingTest)
#include "test_background_decoding.moc"
