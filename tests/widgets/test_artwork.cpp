// The toolbar glyphs and the application icon: sizes, transparency, colours,
// and the shape of the previous/next triangles.
#include "platform/controls/artwork.h"

#include <QImage>
#include <QSet>
#include <QTest>

#include <climits>

namespace {

// Brings whatever format the pixmap holds to plain, non-premultiplied ARGB, so that pixel values
// can be compared with qRgb() colours and two images with each other.
QImage Pixels(const QPixmap& pixmap)
{
    return pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
}

// QIcon may answer with a smaller pixmap than the one asked for, so a test that relies on the size
// has to compare it.
QPixmap IconAt(int size)
{
    return ApplicationIcon().pixmap(QSize(size, size));
}

// The classic 16-colour palette the icon is drawn in.
const QSet<QRgb>& ClassicPalette()
{
    // qRgb() sets alpha to 255, so only a fully opaque pixel can be found in this set.
    static const QSet<QRgb> palette{
        qRgb(0, 0, 0),       qRgb(128, 0, 0),   qRgb(0, 128, 0),   qRgb(128, 128, 0),
        qRgb(0, 0, 128),     qRgb(128, 0, 128), qRgb(0, 128, 128), qRgb(192, 192, 192),
        qRgb(128, 128, 128), qRgb(255, 0, 0),   qRgb(0, 255, 0),   qRgb(255, 255, 0),
        qRgb(0, 0, 255),     qRgb(255, 0, 255), qRgb(0, 255, 255), qRgb(255, 255, 255)};
    return palette;
}

// A failing QVERIFY2 returns from this helper only: the test is marked as failed, but the calling
// function goes on to its next check.
void VerifyCornersTransparent(const QImage& image)
{
    const int right = image.width() - 1;
    const int bottom = image.height() - 1;
    for (const QPoint corner : {QPoint(0, 0), QPoint(right, 0), QPoint(0, bottom), QPoint(right, bottom)})
        QVERIFY2(qAlpha(image.pixel(corner)) == 0,
                 qPrintable(QStringLiteral("corner (%1, %2) is opaque").arg(corner.x()).arg(corner.y())));
}

// Each pixel is either fully transparent or fully opaque, as with a mask.
void VerifyMasked(const QImage& image)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const int alpha = qAlpha(image.pixel(x, y));
            // One smoothed edge pixel, say with alpha 128, is enough to fail, and the message says
            // where it lies.
            QVERIFY2(alpha == 0 || alpha == 255,
                     qPrintable(QStringLiteral("partial alpha at (%1, %2)").arg(x).arg(y)));
        }
}

// Grows a rectangle by each matching pixel. Uniting with a null rectangle yields the other one, so
// the first match starts it; matches at (4, 8) and (10, 5) give left 4, top 5, 7 wide and 4 high.
// Without a match the result stays null.
QRect BoundsOf(const QImage& image, QRgb colour)
{
    QRect bounds;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) == colour)
                bounds |= QRect(x, y, 1, 1);
    return bounds;
}

} // namespace

// Qt Test runs a slot ending in _data first and then its namesake once for each row it added.
class TestArtwork : public QObject {
    Q_OBJECT

private slots:
    void glyphIsMaskedSixteenSquare_data();
    void glyphIsMaskedSixteenSquare();
    void unknownIndexGivesNullGlyph_data();
    void unknownIndexGivesNullGlyph();
    void nextMirrorsPrevious();
    void previousIsCentredSevenBySevenTriangle();
    void iconIsMaskedInClassicPalette_data();
    void iconIsMaskedInClassicPalette();
    void iconEnlargementsAreNearestNeighbour_data();
    void iconEnlargementsAreNearestNeighbour();
};

void TestArtwork::glyphIsMaskedSixteenSquare_data()
{
    QTest::addColumn<int>("imageIndex");
    QTest::newRow("open") << 7;
    QTest::newRow("exit") << 43;
    QTest::newRow("previous") << 26;
    QTest::newRow("next") << 24;
}

void TestArtwork::glyphIsMaskedSixteenSquare()
{
    QFETCH(int, imageIndex);
    const QPixmap glyph = ToolbarGlyph(imageIndex);
    // Checked before the conversion, as a null pixmap has no pixels for the helpers to read.
    QVERIFY(!glyph.isNull());
    QCOMPARE(glyph.size(), QSize(16, 16));
    const QImage pixels = Pixels(glyph);
    VerifyCornersTransparent(pixels);
    VerifyMasked(pixels);
}

// The rows sit right beside the indexes that do have a glyph (7, 24, 26 and 43) and at the
// extremes, so a lookup that rounds or runs over its list is noticed.
void TestArtwork::unknownIndexGivesNullGlyph_data()
{
    QTest::addColumn<int>("imageIndex");
    QTest::newRow("negative") << -1;
    QTest::newRow("zero") << 0;
    QTest::newRow("beside open") << 8;
    QTest::newRow("between next and previous") << 25;
    QTest::newRow("beside exit") << 44;
    QTest::newRow("past the list") << 51;
    QTest::newRow("largest") << INT_MAX;
}

void TestArtwork::unknownIndexGivesNullGlyph()
{
    QFETCH(int, imageIndex);
    QVERIFY(ToolbarGlyph(imageIndex).isNull());
}

void TestArtwork::nextMirrorsPrevious()
{
    const QImage previous = Pixels(ToolbarGlyph(26));
    const QImage next = Pixels(ToolbarGlyph(24));
    // Flipped left to right only: column x of one glyph must equal column 15 - x of the other,
    // transparent pixels included.
    QCOMPARE(next, previous.mirrored(true, false));
}

void TestArtwork::previousIsCentredSevenBySevenTriangle()
{
    const QImage previous = Pixels(ToolbarGlyph(26));
    const QRgb black = qRgb(0, 0, 0);
    const QRect bounds = BoundsOf(previous, black);
    QCOMPARE(bounds.size(), QSize(7, 7));
    // Seven columns in sixteen leave nine over, which cannot be halved. With left 4 the right edge
    // is 10, the margins are 4 and 5, and their difference of 1 is accepted.
    QVERIFY(qAbs(bounds.left() - (15 - bounds.right())) <= 1);
    QVERIFY(qAbs(bounds.top() - (15 - bounds.bottom())) <= 1);

    // From the tip on the left to the base on the right, each column of black
    // is centred on the middle row: 1, 1, 3, 3, 5, 5, 7 pixels high.
    const int middle = bounds.center().y();
    const int heights[] = {1, 1, 3, 3, 5, 5, 7};
    for (int column = 0; column < 7; ++column) {
        const int x = bounds.left() + column;
        for (int y = bounds.top(); y <= bounds.bottom(); ++y) {
            // Integer division turns a height into the reach above and below the middle row: 1
            // gives 0, 3 gives 1, 5 gives 2 and 7 gives 3.
            const bool inside = qAbs(y - middle) <= heights[column] / 2;
            QCOMPARE(previous.pixel(x, y) == black, inside);
        }
    }

    // Only black and the grey of the slanted edges are drawn, and every grey
    // pixel sits just outside the black, next to it.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            const QRgb pixel = previous.pixel(x, y);
            if (qAlpha(pixel) == 0 || pixel == black)
                continue;
            QCOMPARE(pixel, qRgb(128, 128, 128));
            // The range is tested first, so pixel() is not asked for column 16. Black must be the
            // right-hand neighbour, which puts the grey on the side of the tip.
            QVERIFY(x + 1 < 16 && previous.pixel(x + 1, y) == black);
        }
}

void TestArtwork::iconIsMaskedInClassicPalette_data()
{
    QTest::addColumn<int>("size");
    QTest::newRow("drawn 32") << 32;
    QTest::newRow("drawn 16") << 16;
}

void TestArtwork::iconIsMaskedInClassicPalette()
{
    QFETCH(int, size);
    const QPixmap icon = IconAt(size);
    QCOMPARE(icon.size(), QSize(size, size));
    const QImage pixels = Pixels(icon);
    VerifyCornersTransparent(pixels);
    VerifyMasked(pixels);

    // Transparent pixels are left out: their value has alpha 0 and would match no palette entry.
    QSet<QRgb> colours;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            if (qAlpha(pixels.pixel(x, y)) == 255)
                colours.insert(pixels.pixel(x, y));
    QVERIFY(colours.size() <= 16);
    for (const QRgb colour : colours)
        QVERIFY2(ClassicPalette().contains(colour),
                 qPrintable(QStringLiteral("colour #%1 is not in the palette").arg(colour & 0xffffff, 6, 16, QChar('0'))));
}

void TestArtwork::iconEnlargementsAreNearestNeighbour_data()
{
    QTest::addColumn<int>("factor");
    QTest::newRow("64") << 2;
    QTest::newRow("128") << 4;
    QTest::newRow("256") << 8;
}

// Each drawn pixel must become a plain square of factor by factor pixels. At factor 4, columns 4
// to 7 all come from column 1, since x / factor rounds down; an interpolating enlargement would
// mix neighbours along the edges and fail.
void TestArtwork::iconEnlargementsAreNearestNeighbour()
{
    QFETCH(int, factor);
    const QImage drawn = Pixels(IconAt(32));
    const QPixmap enlarged = IconAt(32 * factor);
    QCOMPARE(enlarged.size(), QSize(32 * factor, 32 * factor));
    const QImage pixels = Pixels(enlarged);
    for (int y = 0; y < pixels.height(); ++y)
        for (int x = 0; x < pixels.width(); ++x)
            if (pixels.pixel(x, y) != drawn.pixel(x / factor, y / factor))
                QFAIL(qPrintable(QStringLiteral("pixel (%1, %2) is blended").arg(x).arg(y)));
}

QTEST_MAIN(TestArtwork)
#include "test_artwork.moc"
