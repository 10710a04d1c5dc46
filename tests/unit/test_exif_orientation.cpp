// Reading the camera's orientation tag from a JPEG file's bytes: both byte orders,
// every value, and faulty or hostile data that must read as "as stored" (1)
// without reading outside the bytes.
#include "platform/picture/exif_orientation.h"
#include "tests/support/exif_fixtures.h"
#include "tests/support/jpeg_fixtures.h"

#include <QTest>

#include <algorithm>

// Builds small JPEG files in memory, intact or damaged at a chosen place, and checks which
// orientation is read from them. A recipe becomes the contents of an APP1 segment, those are
// wrapped in a file, and the file's bytes go to the reader. Damage is written either into the
// finished file, at a place found by searching for the Exif header, or into the contents before
// they are wrapped. Recipes travel through Qt Test's data tables as QVariant, which needs this
// declaration at global scope, before the first use of the type as a column.
Q_DECLARE_METATYPE(ExifRecipe)

namespace {

int OrientationOf(const Bytes& jpeg)
{
    return ExifOrientation(jpeg);
}

Bytes JpegWithApp1(const Bytes& app1)
{
    return MakeJpeg({.width = 16, .height = 8, .app1 = app1});
}

// Where the APP1 contents begin inside a file made by JpegWithApp1.
std::size_t App1Offset(const Bytes& jpeg)
{
    // The explicit length of 6 keeps both zero bytes; taken from the literal alone, the view would
    // end after "Exif".
    static const Bytes exif = BytesOf(std::string_view("Exif\0\0", 6));
    // Without a match std::search returns the end, and the result would be the file's size, so the
    // offset must be taken while the header is still intact.
    return static_cast<std::size_t>(std::search(jpeg.begin(), jpeg.end(), exif.begin(), exif.end()) - jpeg.begin());
}

// Writes two bytes, the high one first for Motorola and last for Intel: 0x0111 becomes 11 01 in
// Intel order. Nothing checks the range, so at + 1 must lie inside bytes.
void PutU16(Bytes& bytes, std::size_t at, unsigned value, ByteOrder order)
{
    const unsigned char high = static_cast<unsigned char>(value >> 8);
    const unsigned char low = static_cast<unsigned char>(value);
    bytes[at] = order == ByteOrder::Motorola ? high : low;
    bytes[at + 1] = order == ByteOrder::Motorola ? low : high;
}

}  // namespace

class TestExifOrientation : public QObject {
    Q_OBJECT

private slots:
    void readsEveryValueInBothByteOrders_data()
    {
        QTest::addColumn<ExifRecipe>("recipe");
        // Two byte orders, eight values and two directory layouts make 32 rows. With three entries
        // ahead of the tag, a reader that looks only at the first entry fails.
        for (const ByteOrder order : {ByteOrder::Intel, ByteOrder::Motorola})
            for (int orientation = 1; orientation <= 8; ++orientation)
                for (int before : {0, 3}) {
                    const QByteArray name = QByteArray(order == ByteOrder::Intel ? "II " : "MM ")
                        + QByteArray::number(orientation) + ", " + QByteArray::number(before) + " entries before";
                    QTest::newRow(name.constData()) << ExifRecipe{orientation, order, before};
                }
    }
    void readsEveryValueInBothByteOrders()
    {
        QFETCH(ExifRecipe, recipe);
        QCOMPARE(OrientationOf(JpegWithApp1(ExifApp1(recipe))), recipe.orientation);
    }

    // Each fault is written over a file whose tag reads 6 when intact.
    void faultyTagsReadAsStored_data()
    {
        QTest::addColumn<int>("field");  // offset from the orientation entry; -1: from the APP1 start
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<ByteOrder>("order");
        // field counts from the first byte of the 12-byte directory entry: the tag is at 0, the
        // type at 2, the count of values at 4 and the value at 8.
        const auto row = [](const char* name, int field, QByteArray bytes, ByteOrder order = ByteOrder::Intel) {
            QTest::newRow(name) << field << bytes << order;
        };
        // The length has to be given, because QByteArray otherwise stops at the first zero byte:
        // this row would then write nothing and the tag would still read 6.
        row("value 0", 8, QByteArray("\x00\x00", 2));
        row("value 9", 8, QByteArray("\x09\x00", 2));
        // Read in Intel order, 00 06 is 0x0600, or 1536, far outside 1 to 8.
        row("value 0x0600 (wrong byte order)", 8, QByteArray("\x00\x06", 2));
        row("big-endian value 0x0600", 8, QByteArray("\x06\x00", 2), ByteOrder::Motorola);
        // 4 is the TIFF type LONG; the orientation is stored as a SHORT, type 3.
        row("type LONG", 2, QByteArray("\x04\x00", 2));
        row("two values", 4, QByteArray("\x02\x00\x00\x00", 4));
        row("no values", 4, QByteArray("\x00\x00\x00\x00", 4));
        // 13 01 in Intel order is tag 0x0113, one above the orientation's 0x0112.
        row("another tag", 0, QByteArray("\x13\x01", 2));
    }
    void faultyTagsReadAsStored()
    {
        QFETCH(int, field);
        QFETCH(QByteArray, bytes);
        QFETCH(ByteOrder, order);
        const ExifRecipe recipe{6, order, 2};
        Bytes jpeg = JpegWithApp1(ExifApp1(recipe));
        // Read once before the damage, so that the 1 expected below can come only from the changed
        // bytes and not from a file that was unreadable all along.
        QCOMPARE(OrientationOf(jpeg), 6);
        const std::size_t at = App1Offset(jpeg) + OrientationEntryOffset(recipe) + static_cast<std::size_t>(field);
        std::copy(bytes.begin(), bytes.end(), jpeg.begin() + static_cast<std::ptrdiff_t>(at));
        QCOMPARE(OrientationOf(jpeg), 1);
    }

    void faultyStructureReadsAsStored_data()
    {
        // The contents start with the six header bytes. The TIFF part follows, with its byte order
        // at 6, the magic number at 8, the offset of IFD0 at 10 and, in these files, the entry
        // count at 14.
        QTest::addColumn<int>("offset");  // from the start of the APP1 contents
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("not Exif (an XMP-like header)") << 0 << QByteArray("Exix");
        QTest::newRow("byte order IM") << 6 << QByteArray("IM");
        QTest::newRow("byte order mm") << 6 << QByteArray("mm");
        QTest::newRow("TIFF magic 43") << 8 << QByteArray("\x2B\x00", 2);
        QTest::newRow("IFD0 past the end") << 10 << QByteArray("\x00\x10\x00\x00", 4);
        // An offset this large wraps round in 32-bit arithmetic as soon as anything is added to
        // it, so a bounds check made after the addition could pass.
        QTest::newRow("IFD0 at 2^32 - 1") << 10 << QByteArray("\xFF\xFF\xFF\xFF", 4);
        // Offsets count from the TIFF part at 6, so 0x17, or 23, means byte 29 of the contents:
        // one byte is there, but the entry count needs two.
        QTest::newRow("IFD0 on its last byte") << 10 << QByteArray("\x17\x00\x00\x00", 4);
        QTest::newRow("no entries") << 14 << QByteArray("\x00\x00", 2);
        QTest::newRow("65535 entries, the tag not among the real ones") << 14 << QByteArray("\xFF\xFF", 2);
    }
    void faultyStructureReadsAsStored()
    {
        QFETCH(int, offset);
        QFETCH(QByteArray, bytes);
        Bytes app1 = ExifApp1({6, ByteOrder::Intel, 0});
        // The row with 65535 entries also needs the real tag gone, or the reader would find it in
        // the first entry and return 6. As tag 0x0111 it no longer matches, and the search has to
        // stop at the end of the data rather than at the stated count.
        if (bytes == QByteArray("\xFF\xFF", 2))
            PutU16(app1, OrientationEntryOffset({6, ByteOrder::Intel, 0}), 0x0111, ByteOrder::Intel);
        std::copy(bytes.begin(), bytes.end(), app1.begin() + offset);
        QCOMPARE(OrientationOf(JpegWithApp1(app1)), 1);
    }

    // Cut anywhere before the marker's end, the file reads as stored; from there
    // on, 8. Each cut file is its own allocation, so a read past its end is caught
    // by the sanitizer build.
    void truncatedFilesNeverReadPastTheirEnd()
    {
        const Bytes app1 = ExifApp1({8, ByteOrder::Motorola, 1});
        const Bytes jpeg = JpegWithApp1(app1);
        // The first size that holds the whole segment; one byte less, and the segment's stated
        // length runs past the end of the file.
        const std::size_t markerEnd = App1Offset(jpeg) + app1.size();
        for (std::size_t size = 0; size <= jpeg.size(); ++size) {
            const Bytes cut = Truncated(jpeg, size);
            QCOMPARE(OrientationOf(cut), size < markerEnd ? 1 : 8);
        }
    }

    void segmentsAroundTheTag_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<int>("orientation");
        const Bytes tag = ExifApp1({3, ByteOrder::Intel, 0});
        const QByteArray exif(reinterpret_cast<const char*>(tag.data()), qsizetype(tag.size()));
        const auto segment = [](char marker, const QByteArray& contents) {
            // A JPEG segment's length counts its own two bytes but not the marker: the 33 bytes of
            // XMP contents below give 35, written as 00 23.
            const int length = int(contents.size()) + 2;
            return QByteArray("\xFF") + marker + char(length >> 8) + char(length & 0xFF) + contents;
        };
        const QByteArray soi("\xFF\xD8");
        const QByteArray xmp = segment('\xE1', QByteArray("http://ns.adobe.com/xap/1.0/\0<x/>", 33));
        QTest::newRow("the tag alone") << soi + segment('\xE1', exif) << 3;
        QTest::newRow("after an XMP segment") << soi + xmp + segment('\xE1', exif) << 3;
        // Extra FF bytes may stand before a marker, and the restart marker D0 has no length field.
        // Taking the bytes after it for a length would skip over the tag.
        QTest::newRow("after fill bytes and a restart marker")
            << soi + QByteArray("\xFF\xFF\xFF\xD0") + segment('\xE1', exif) << 3;
        // The second segment is a copy of the first with its last six bytes replaced, which makes
        // its value 5. A reader that let a later segment win would return 5.
        QTest::newRow("the first Exif segment counts")
            << soi + segment('\xE1', exif) + segment('\xE1', exif.left(exif.size() - 6) + QByteArray("\x05\x00\x00\x00\x00\x00", 6)) << 3;
        QTest::newRow("after the scan: not read")
            << soi + QByteArray("\xFF\xDA\x00\x02") + segment('\xE1', exif) << 1;
        QTest::newRow("after the end of the picture: not read")
            << soi + QByteArray("\xFF\xD9") + segment('\xE1', exif) << 1;
        QTest::newRow("garbage between segments") << soi + QByteArray(1, '\0') + segment('\xE1', exif) << 1;
        // A valid length is at least 2, as it includes itself; subtracting 2 from this one in
        // unsigned arithmetic would give a huge size.
        QTest::newRow("segment length 0") << soi + QByteArray("\xFF\xE1\x00\x00", 4) + segment('\xE1', exif) << 1;
        QTest::newRow("segment longer than the file") << soi + QByteArray("\xFF\xE1\xFF\xFF") + exif << 1;
        QTest::newRow("Exif header cut short") << soi + segment('\xE1', QByteArray("Exif\0", 5)) << 1;
        QTest::newRow("no start-of-image marker") << segment('\xE1', exif) << 1;
        QTest::newRow("empty") << QByteArray() << 1;
        QTest::newRow("start of image only") << soi << 1;
        QTest::newRow("fill bytes to the end") << soi + QByteArray("\xFF\xFF\xFF") << 1;
    }
    void segmentsAroundTheTag()
    {
        QFETCH(QByteArray, file);
        QFETCH(int, orientation);
        const Bytes bytes(file.begin(), file.end());
        QCOMPARE(OrientationOf(bytes), orientation);
    }

    // Every byte of the marker's contents overwritten with each of a few values:
    // whatever it reads, it stays a valid orientation (and in bounds).
    void everyByteOverwritten()
    {
        const Bytes jpeg = JpegWithApp1(ExifApp1({5, ByteOrder::Motorola, 2}));
        // Four bytes back from the contents: two for the marker and two for the segment length, so
        // both of these are overwritten as well.
        const std::size_t start = App1Offset(jpeg) - 4;  // the marker itself
        const std::size_t end = start + 4 + ExifApp1({5, ByteOrder::Motorola, 2}).size();
        for (std::size_t at = start; at < end; ++at)
            for (const unsigned char value : {0x00, 0x01, 0x7F, 0xFF}) {
                // A fresh copy for each value keeps the damage to one byte at a time. The file is
                // cut where the segment ends, so a length, count or offset made larger points
                // outside the allocation.
                Bytes changed = Truncated(jpeg, end);
                changed[at] = value;
                const int orientation = OrientationOf(changed);
                QVERIFY2(orientation >= 1 && orientation <= 8, qPrintable(QString::number(at)));
            }
    }
};

QTEST_APPLESS_MAIN(TestExifOrientation)
#include "test_exif_orientation.moc"
