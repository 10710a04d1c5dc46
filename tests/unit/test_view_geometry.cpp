// The fitted views' sizes: the picture area fitted under the toolbar, and the
// libjpeg scale a fitted picture is decoded at; and the area-average scaling that
// makes a fitted picture from its rows.
#include "view/view_modes.h"
#include "platform/decoding/jpeg_scale.h"
#include "platform/picture/area_scaler.h"

#include <QTest>

#include <cmath>
#include <set>
#include <vector>

namespace {

// Rows of 3-byte pixels, every channel a different function of its place.
struct Rows {
    QSize size;
    std::vector<uchar> bytes;

    // Rows are packed without padding, so each starts width * 3 bytes after the one above. The
    // casts to std::size_t widen the products before they are multiplied out.
    explicit Rows(QSize size) : size(size), bytes(std::size_t(size.width()) * size.height() * 3)
    {
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x) {
                uchar* p = &bytes[(std::size_t(y) * size.width() + x) * 3];
                // Each value wraps to a byte. The channels follow different formulas, so a row,
                // column or channel read from the wrong place shows up in the averages.
                p[0] = uchar((x * 37 + y * 11) & 0xFF);
                p[1] = uchar((x * x + 3 * y) & 0xFF);
                p[2] = uchar(((x ^ y) * 5) & 0xFF);
            }
    }
    const uchar* Row(int y) const { return &bytes[std::size_t(y) * size.width() * 3]; }
};

// The mean of the source area each output pixel covers, worked out with fractions
// of pixels in floating point, rounded once.
QImage ReferenceAverage(const Rows& rows, QSize target)
{
    QImage image(target, QImage::Format_RGB32);
    // Source pixels per output pixel, kept as a fraction: 101 across to 23 is about 4.39. Below 1
    // the picture is enlarged.
    const double sx = double(rows.size.width()) / target.width();
    const double sy = double(rows.size.height()) / target.height();
    for (int oy = 0; oy < target.height(); ++oy)
        for (int ox = 0; ox < target.width(); ++ox) {
            double sum[3] = {0, 0, 0};
            // Starts at the row holding the output pixel's top edge. The check against the height
            // keeps the read in bounds should (oy + 1) * sy round to just above it.
            for (int y = int(oy * sy); y < rows.size.height() && y < (oy + 1) * sy; ++y) {
                // The part of row y inside the output pixel, from 0 to 1. With 77 rows to 19, sy
                // is about 4.05: output row 0 takes rows 0 to 3 whole and 0.05 of row 4, and
                // output row 1 takes the other 0.95.
                const double h = std::min<double>(y + 1, (oy + 1) * sy) - std::max<double>(y, oy * sy);
                for (int x = int(ox * sx); x < rows.size.width() && x < (ox + 1) * sx; ++x) {
                    const double w = std::min<double>(x + 1, (ox + 1) * sx) - std::max<double>(x, ox * sx);
                    for (int c = 0; c < 3; ++c)
                        sum[c] += w * h * rows.Row(y)[x * 3 + c];
                }
            }
            // The weights of one output pixel add up to this area, so dividing by it turns the sum
            // into a mean.
            const double area = sx * sy;
            image.setPixel(ox, oy, qRgb(int(std::lround(sum[0] / area)), int(std::lround(sum[1] / area)),
                                        int(std::lround(sum[2] / area))));
        }
    return image;
}

// Walks the size of a, so b must be at least as large. Alpha is not compared.
int LargestDifference(const QImage& a, const QImage& b)
{
    int largest = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            largest = std::max({largest, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                std::abs(qBlue(p) - qBlue(q))});
        }
    return largest;
}

// A repeatFrom equal to the height means that no row repeats. The row callback keeps a reference
// to rows, which must outlive the source.
RowSource SourceOver(const Rows& rows)
{
    RowSource source;
    source.size = rows.size;
    source.repeatFrom = rows.size.height();
    source.row = [&rows](int y) { return rows.Row(y); };
    return source;
}

}  // namespace

// Qt Test calls a test's _data slot first, then the test once for each row of that table.
class TestViewGeometry : public QObject {
    Q_OBJECT

private slots:
    // Boxes include the edges, and the side that follows is rounded down: 1600 x 1200 at 341 high
    // is 454.67 wide, so 454 + 4 = 458.
    void fittedBox_data()
    {
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<QSize>("area");
        QTest::addColumn<QSize>("box");
        // The inside is the area less 4 pixels of edges: 533 x 341 here.
        QTest::newRow("larger, the height decides") << QSize(1600, 1200) << QSize(537, 345) << QSize(458, 345);
        QTest::newRow("portrait") << QSize(1200, 1600) << QSize(537, 345) << QSize(259, 345);
        QTest::newRow("a strip meets the sides") << QSize(3000, 100) << QSize(537, 345) << QSize(537, 21);
        QTest::newRow("smaller: not scaled up, shown whole") << QSize(200, 150) << QSize(537, 345) << QSize(204, 154);
        QTest::newRow("exactly the inside") << QSize(533, 341) << QSize(537, 345) << QSize(537, 345);
        // 341 * 533 / 534 is 340.36, so one pixel of excess width costs a pixel of height: 340 +
        // 4.
        QTest::newRow("one pixel too wide") << QSize(534, 341) << QSize(537, 345) << QSize(537, 344);
        // The height works out at 0.05 and is held at 1, then gets its edges.
        QTest::newRow("never below one pixel") << QSize(100000, 10) << QSize(537, 345) << QSize(537, 5);
        QTest::newRow("empty picture: no area") << QSize(0, 0) << QSize(537, 345) << QSize(0, 0);
        // The inside would be negative here; it counts as one pixel each way, which gives 1 + 4.
        QTest::newRow("area smaller than the edges") << QSize(640, 480) << QSize(3, 2) << QSize(5, 5);
        QTest::newRow("screen pixels at scale 2") << QSize(6000, 4000) << QSize(1074, 690) << QSize(1033, 690);
    }
    void fittedBox()
    {
        QFETCH(QSize, picture);
        QFETCH(QSize, area);
        QFETCH(QSize, box);
        QCOMPARE(FittedBoxSize(picture, area, 4), box);
    }

    // The numerator is in eighths, and the smallest that covers the shown size on both sides is
    // expected. For 1620 x 1080, 2/8 gives 1500 x 1000, too small, and 3/8 gives 2250 x 1500.
    void decodeScale_data()
    {
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<QSize>("shown");
        QTest::addColumn<int>("numerator");
        QTest::newRow("24 MP on a 1920 x 1080 screen") << QSize(6000, 4000) << QSize(1620, 1080) << 3;
        QTest::newRow("24 MP in the designed window") << QSize(6000, 4000) << QSize(511, 341) << 1;
        QTest::newRow("just above an eighth") << QSize(6000, 4000) << QSize(751, 500) << 2;
        QTest::newRow("libjpeg rounds up: 1001 / 8 gives 126") << QSize(1001, 1001) << QSize(126, 126) << 1;
        // 1/8 already gives the width of 100, but 2/8 gives a height of 400, one short of 401.
        QTest::newRow("the taller side decides") << QSize(800, 1600) << QSize(100, 401) << 3;
        QTest::newRow("seven eighths") << QSize(800, 800) << QSize(700, 700) << 7;
        QTest::newRow("one pixel less than full") << QSize(800, 800) << QSize(799, 799) << 8;
        QTest::newRow("full size") << QSize(800, 600) << QSize(800, 600) << 8;
        QTest::newRow("nothing shown") << QSize(800, 600) << QSize(0, 0) << 8;
    }
    void decodeScale()
    {
        QFETCH(QSize, picture);
        QFETCH(QSize, shown);
        QFETCH(int, numerator);
        QCOMPARE(JpegScaleNumerator(picture, shown), numerator);
        // A decoded picture must cover the shown size, so that the scaling after it only ever
        // makes it smaller.
        const QSize decoded = JpegScaledSize(picture, numerator);
        QVERIFY(decoded.width() >= shown.width() && decoded.height() >= shown.height());
    }

    void areaAverageIsExact_data()
    {
        QTest::addColumn<QSize>("source");
        QTest::addColumn<QSize>("target");
        QTest::newRow("whole factors") << QSize(64, 48) << QSize(16, 12);
        QTest::newRow("fractions both ways, spans meeting inside pixels") << QSize(101, 77) << QSize(23, 19);
        QTest::newRow("barely smaller") << QSize(50, 40) << QSize(49, 39);
        QTest::newRow("a strip to a column") << QSize(300, 7) << QSize(1, 3);
        QTest::newRow("to one pixel") << QSize(33, 21) << QSize(1, 1);
        QTest::newRow("the same size: the pixels themselves") << QSize(17, 13) << QSize(17, 13);
        QTest::newRow("up, where a picture is smaller than its box") << QSize(9, 7) << QSize(20, 15);
    }
    void areaAverageIsExact()
    {
        QFETCH(QSize, source);
        QFETCH(QSize, target);
        const Rows rows(source);
        std::vector<int> asked;
        RowSource from = SourceOver(rows);
        // Replaces the callback from SourceOver with one that also logs each request. A vector
        // keeps both the order and any repeats, which the checks below need.
        from.row = [&](int y) {
            asked.push_back(y);
            return rows.Row(y);
        };
        const QImage scaled = AreaScaled(from, target);
        QCOMPARE(scaled.size(), target);
        // Integer sums against fractions in floating point: at most a rounding apart.
        QVERIFY(LargestDifference(scaled, ReferenceAverage(rows, target)) <= 1);
        // At equal sizes each output pixel covers exactly one source pixel, so there is no
        // rounding to allow for.
        if (source == target)
            QCOMPARE(LargestDifference(scaled, ReferenceAverage(rows, target)), 0);
        // Each row read once, top down.
        QCOMPARE(int(asked.size()), source.height());
        QVERIFY(std::is_sorted(asked.begin(), asked.end()));
    }

    // A file that ended early repeats its last rows to its declared height: those
    // are read from the rows they repeat, never asked for, and each summed once.
    void repeatingRowsAreNeverAskedFor()
    {
        const QSize size(90, 400);
        const int from = 37, period = 5;
        Rows filled(size);
        // Rows 37 and on repeat rows 32 to 36: row 41 copies row 36 and row 42 starts again at 32.
        // Copying in full gives the plain source below the same picture that the repeating one
        // only describes.
        for (int y = from; y < size.height(); ++y)
            std::copy_n(filled.Row(from - period + (y - from) % period), size.width() * 3,
                        &filled.bytes[std::size_t(y) * size.width() * 3]);
        RowSource repeating = SourceOver(filled);
        repeating.repeatFrom = from;
        repeating.period = period;
        std::set<int> asked;
        repeating.row = [&](int y) {
            asked.insert(y);
            return filled.Row(y);
        };
        const QSize target(31, 47);
        QCOMPARE(AreaScaled(repeating, target), AreaScaled(SourceOver(filled), target));
        // 37 different rows with 36 the highest: rows 0 to 36 were asked for, and none of the
        // repeats.
        QCOMPARE(int(asked.size()), from);
        QCOMPARE(*asked.rbegin(), from - 1);
    }

    void indexedRowsTakeTheirColours()
    {
        const QSize size(40, 30);
        std::vector<uchar> indices(std::size_t(size.width()) * size.height());
        Rows rgb(size);
        QList<QRgb> colors;
        for (int i = 0; i < 256; ++i)
            colors.push_back(qRgb(i, 255 - i, (i * 7) & 0xFF));
        for (std::size_t i = 0; i < indices.size(); ++i) {
            // 13 is odd, so the first 256 pixels wrap through every palette entry once and none
            // goes untested.
            indices[i] = uchar(i * 13);
            const QRgb c = colors[indices[i]];
            rgb.bytes[i * 3] = uchar(qRed(c));
            rgb.bytes[i * 3 + 1] = uchar(qGreen(c));
            rgb.bytes[i * 3 + 2] = uchar(qBlue(c));
        }
        RowSource indexed;
        indexed.size = size;
        indexed.indexed = true;
        indexed.colors = colors;
        indexed.repeatFrom = size.height();
        indexed.row = [&](int y) { return &indices[std::size_t(y) * size.width()]; };
        // Both sources describe the same colours, one as a byte per pixel with a palette, the
        // other as three bytes, so the results must match exactly.
        QCOMPARE(AreaScaled(indexed, QSize(13, 11)), AreaScaled(SourceOver(rgb), QSize(13, 11)));
    }

    void stoppedScalingGivesNothing()
    {
        const Rows rows(QSize(50, 50));
        // Set before the scaling starts, so the call must give up and return a null image, not a
        // partly filled one. A target without width gives the same result with no flag passed.
        const std::atomic<bool> stop{true};
        QVERIFY(AreaScaled(SourceOver(rows), QSize(10, 10), &stop).isNull());
        QVERIFY(AreaScaled(SourceOver(rows), QSize(0, 10)).isNull());
    }
};

// QImage works without an application object, so none is made.
QTEST_APPLESS_MAIN(TestViewGeometry)
#include "test_view_geometry.moc"
