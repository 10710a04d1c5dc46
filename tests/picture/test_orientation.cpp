// Turning stored pixels as the camera's orientation tag says: all eight values on
// a picture of four coloured quadrants, made with the tag by libjpeg's compressor,
// and the pixel mapping behind the transform on both bitmap formats the viewer makes,
// turned as a copy and as a painter draws it through the turn's transform.
#include "platform/picture/exif_orientation.h"
#include "platform/picture/orientation.h"
#include "tests/support/exif_fixtures.h"
#include "tests/support/jpeg_fixtures.h"
#include "tests/support/picture_checks.h"

#include <QPainter>
#include <QTest>

namespace {

// Checks the turning of pictures in two independent ways. Small JPEGs carrying a tag go through
// reading the tag, decoding and turning, and the colours at the quadrants' centres are compared
// with a table. Numbered images skip the JPEG step, so each pixel can be compared exactly with the
// place StoredPixel gives for it, first in the turned copy and then in a painting made through the
// transform.
constexpr QRgb R = qRgb(255, 0, 0), G = qRgb(0, 255, 0), B = qRgb(0, 0, 255), W = qRgb(255, 255, 255);

// The stored pixel shown at `shown` (inside the oriented size): the tag's meaning,
// point by point.
QPoint StoredPixel(QPoint shown, QSize stored, int orientation)
{
    const int x = shown.x();
    const int y = shown.y();
    const int right = stored.width() - 1;
    const int bottom = stored.height() - 1;
    // The values 5 to 8 swap the axes, so x runs along the stored height. With 6 and a stored
    // picture of 23 by 17, the shown corner (0, 0) comes from (0, 16), the stored bottom left.
    switch (orientation) {
    case 2: return {right - x, y};
    case 3: return {right - x, bottom - y};
    case 4: return {x, bottom - y};
    case 5: return {y, x};
    case 6: return {y, bottom - x};
    case 7: return {right - y, bottom - x};
    case 8: return {right - y, x};
    default: return shown;
    }
}

// An image whose every pixel differs from every other.
QImage Numbered(QSize size, QImage::Format format)
{
    // The new image's pixels are uninitialised until the loops below have written them all.
    QImage image(size, format);
    if (format == QImage::Format_Indexed8) {
        QList<QRgb> colors;
        // Green falls as i rises, so no two entries share a colour and a wrong index cannot go
        // unnoticed.
        for (int i = 0; i < 256; ++i)
            colors.push_back(qRgb(i, 255 - i, i / 2));
        image.setColorTable(colors);
    }
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x) {
            // An index must stay below 256, which limits indexed images to 256 pixels. In the
            // other format the number is split over red and green: 300 becomes red 44, green 1.
            const int n = y * size.width() + x;
            if (format == QImage::Format_Indexed8)
                image.setPixel(x, y, uint(n));
            else
                image.setPixel(x, y, qRgb(n & 0xFF, n >> 8, 7));
        }
    return image;
}

}  // namespace

class TestOrientation : public QObject {
    Q_OBJECT

private slots:
    void quadrantsTurnAsTheTagSays_data()
    {
        QTest::addColumn<int>("orientation");
        QTest::addColumn<QList<QRgb>>("shown");  // top left, top right, bottom left, bottom right
        QTest::newRow("1: as stored") << 1 << QList<QRgb>{R, G, B, W};
        QTest::newRow("2: mirrored left to right") << 2 << QList<QRgb>{G, R, W, B};
        QTest::newRow("3: upside down") << 3 << QList<QRgb>{W, B, G, R};
        QTest::newRow("4: mirrored top to bottom") << 4 << QList<QRgb>{B, W, R, G};
        QTest::newRow("5: mirrored across the main diagonal") << 5 << QList<QRgb>{R, B, G, W};
        // The stored left column, B below R, becomes the top row, read from the bottom up.
        QTest::newRow("6: turned a quarter clockwise") << 6 << QList<QRgb>{B, R, W, G};
        QTest::newRow("7: mirrored across the other diagonal") << 7 << QList<QRgb>{W, G, B, R};
        QTest::newRow("8: turned a quarter anticlockwise") << 8 << QList<QRgb>{G, W, R, B};
    }
    void quadrantsTurnAsTheTagSays()
    {
        QFETCH(int, orientation);
        QFETCH(QList<QRgb>, shown);
        // Twice as wide as high, so a turn that forgets to swap the sides shows in the size.
        const Bytes jpeg = MakeJpeg({.width = 32, .height = 16, .colors = JpegColors::RgbQuadrants,
                                     .app1 = ExifApp1({orientation, ByteOrder::Motorola})});
        // Checked first, so that a misread tag is not taken for a wrong turn.
        QCOMPARE(ExifOrientation(jpeg), orientation);
        const QImage turned = Oriented(ReferenceImage(jpeg), orientation);
        QCOMPARE(turned.size(), OrientedSize(QSize(32, 16), orientation));
        // The sizes are also given outright, because the line above would pass if both functions
        // made the same mistake.
        QCOMPARE(turned.size(), orientation >= 5 ? QSize(16, 32) : QSize(32, 16));
        const int w = turned.width(), h = turned.height();
        // JPEG is lossy and blurs colours near the quadrants' edges, so the centres are sampled,
        // with some tolerance. The order is that of the table's columns.
        const QPoint centres[] = {{w / 4, h / 4}, {3 * w / 4, h / 4}, {w / 4, 3 * h / 4}, {3 * w / 4, 3 * h / 4}};
        for (int i = 0; i < 4; ++i)
            QVERIFY2(Near(turned.pixel(centres[i]), shown[i], 24),
                     qPrintable(QStringLiteral("quadrant %1: %2").arg(i).arg(turned.pixel(centres[i]), 8, 16)));
    }

    void transformFollowsThePixelMapping_data()
    {
        QTest::addColumn<int>("orientation");
        QTest::addColumn<QImage::Format>("format");
        for (int orientation = 1; orientation <= 8; ++orientation) {
            QTest::addRow("%d, 24-bit", orientation) << orientation << QImage::Format_RGB888;
            QTest::addRow("%d, 8-bit indexed", orientation) << orientation << QImage::Format_Indexed8;
        }
    }
    void transformFollowsThePixelMapping()
    {
        QFETCH(int, orientation);
        QFETCH(QImage::Format, format);
        // 16 by 13 is 208 pixels, within the palette's 256 entries. Neither size is square, and
        // rows of 23 or 13 pixels need padding at their ends, so mixing up width and line length
        // would show.
        const QSize size = format == QImage::Format_Indexed8 ? QSize(16, 13) : QSize(23, 17);
        const QImage stored = Numbered(size, format);
        const QImage shown = Oriented(stored, orientation);
        QCOMPARE(shown.format(), format);
        QCOMPARE(shown.size(), OrientedSize(size, orientation));
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x)
                QCOMPARE(shown.pixel(x, y), stored.pixel(StoredPixel({x, y}, size, orientation)));

        // Drawn through the transform, pixel for pixel the same, with no turned copy.
        QImage painted(shown.size(), QImage::Format_RGB32);
        // No numbered pixel is black, so a spot the painter misses cannot match.
        painted.fill(Qt::black);
        {
            // The inner block ends the painter before the image is compared.
            QPainter painter(&painted);
            // Mirroring alone would send pixels to negative positions; the transform has to shift
            // them back, as the image is drawn at (0, 0).
            painter.setTransform(ShownFromStored(size, orientation));
            painter.drawImage(QPoint(0, 0), stored);
        }
        QCOMPARE(painted, shown.convertToFormat(QImage::Format_RGB32));
    }

    void valuesOutsideTheTagsRangeLeaveThePictureAsStored()
    {
        const QImage stored = Numbered(QSize(5, 3), QImage::Format_RGB888);
        // 0 and 9 lie just outside the range on either side.
        for (int orientation : {0, 9, -1}) {
            QCOMPARE(Oriented(stored, orientation), stored);
            QCOMPARE(OrientedSize(QSize(5, 3), orientation), QSize(5, 3));
        }
    }
};

QTEST_MAIN(TestOrientation)
#include "test_orientation.moc"
