/*
 * Builds Exif blocks byte by byte, in either byte order, for tests that need metadata with known
 * contents. One builder writes an orientation entry and optional Adobe RGB marking straight
 * through TiffWriter; the other gathers camera details as Field lists and lets IfdLayout place
 * them. Both return data that begins at the Exif signature, without a segment marker or length.
 * Offsets stored in the data count from the TIFF header, whereas offsets handed to callers count
 * from the signature, 6 bytes earlier.
 */
#include "tests/support/exif_fixtures.h"

#include <cstdint>
#include <initializer_list>
#include <vector>

namespace {

constexpr std::size_t kExifHeader = 6;  // "Exif" and two zero bytes
constexpr std::size_t kTiffHeader = 8;
constexpr std::size_t kEntrySize = 12;

class TiffWriter {
public:
    explicit TiffWriter(ByteOrder order) : order_(order) {}

    // Emits the low width bytes of value, high byte first for Motorola and low byte first
    // otherwise: 0x0112 at width 2 becomes 01 12 or 12 01.
    void Put(std::uint32_t value, int width)
    {
        for (int i = 0; i < width; ++i) {
            const int shift = order_ == ByteOrder::Motorola ? (width - 1 - i) * 8 : i * 8;
            bytes.push_back(static_cast<unsigned char>(value >> shift));
        }
    }
    void Entry(std::uint16_t tag, std::uint16_t type, std::uint32_t count, std::uint16_t value)
    {
        Put(tag, 2);
        Put(type, 2);
        Put(count, 4);
        // A SHORT fills the first two bytes of the four-byte value slot in both byte orders, so
        // the padding comes after it. A single Put at width 4 would leave zeros there for
        // Motorola.
        Put(value, 2);
        Put(0, 2);
    }
    // An IFD's entry whose value is an offset (a LONG): where a sub-IFD starts.
    void Pointer(std::uint16_t tag, std::size_t offset)
    {
        Put(tag, 2);
        Put(4, 2);
        Put(1, 4);
        Put(static_cast<std::uint32_t>(offset), 4);
    }

    Bytes bytes;

private:
    ByteOrder order_;
};

}  // namespace

Bytes ExifApp1(const ExifRecipe& recipe)
{
    TiffWriter tiff(recipe.order);
    // The explicit length keeps both zero bytes, which a view made from the bare literal would
    // drop.
    tiff.bytes = BytesOf(std::string_view("Exif\0\0", kExifHeader));
    tiff.bytes.push_back(recipe.order == ByteOrder::Motorola ? 'M' : 'I');
    tiff.bytes.push_back(tiff.bytes.back());
    tiff.Put(42, 2);
    tiff.Put(kTiffHeader, 4);  // IFD0 right after the header
    const int entries = recipe.entriesBefore + 1 + (recipe.adobeRgb ? 1 : 0);
    tiff.Put(static_cast<std::uint32_t>(entries), 2);
    // Tags climb from 0x0100, so up to 18 of these entries stay below the orientation tag 0x0112;
    // a nineteenth would repeat it.
    for (int i = 0; i < recipe.entriesBefore; ++i)
        tiff.Entry(static_cast<std::uint16_t>(0x0100 + i), 3, 1, 640);  // image width, height...
    tiff.Entry(0x0112, 3, 1, static_cast<std::uint16_t>(recipe.orientation));
    // The EXIF IFD, then the interoperability IFD, right after IFD0 (offsets count
    // from the TIFF header).
    const std::size_t exifIfd = kTiffHeader + 2 + static_cast<std::size_t>(entries) * kEntrySize + 4;
    // With no entries before and Adobe RGB on, IFD0 holds 2 entries: the EXIF IFD starts at 8 + 2
    // + 24 + 4 = 38 and this one at 38 + 30 = 68.
    const std::size_t interopIfd = exifIfd + 2 + 2 * kEntrySize + 4;
    if (recipe.adobeRgb)
        tiff.Pointer(0x8769, exifIfd);
    tiff.Put(0, 4);  // no next IFD
    if (recipe.adobeRgb) {
        tiff.Put(2, 2);
        tiff.Entry(0xA001, 3, 1, 0xFFFF);  // colour space: uncalibrated
        tiff.Pointer(0xA005, interopIfd);
        tiff.Put(0, 4);
        tiff.Put(1, 2);
        tiff.Put(0x0001, 2);  // interoperability index: "R03", held in the entry itself
        tiff.Put(2, 2);
        tiff.Put(4, 4);
        for (const char c : {'R', '0', '3', '\0'})
            tiff.bytes.push_back(static_cast<unsigned char>(c));
        tiff.Put(0, 4);
    }
    return tiff.bytes;
}

// Counts from the first byte of ExifApp1's result to the entry's tag: 16 with nothing before it,
// 40 with two entries before. The Adobe RGB pointer follows this entry, so it does not shift it.
std::size_t OrientationEntryOffset(const ExifRecipe& recipe)
{
    return kExifHeader + kTiffHeader + 2 + static_cast<std::size_t>(recipe.entriesBefore) * kEntrySize;
}

namespace {

enum : std::uint16_t { kAscii = 2, kShort = 3, kLong = 4, kRational = 5 };

struct Field {
    std::uint16_t tag;
    std::uint16_t type;
    std::uint32_t count;
    Bytes value;  // in the file's byte order
};

// IFDs laid out one after the other from the end of the TIFF header, then the
// values that do not fit an entry.
class IfdLayout {
public:
    explicit IfdLayout(ByteOrder order) : order_(order) {}

    Bytes Number(std::uint32_t value, int width) const
    {
        TiffWriter writer(order_);
        writer.Put(value, width);
        return writer.bytes;
    }
    Field Text(std::uint16_t tag, const std::string& text) const
    {
        Bytes value(text.begin(), text.end());
        // The terminating zero is part of the count, so "N" has count 2 and still fits inside its
        // entry.
        value.push_back(0);
        return {tag, kAscii, static_cast<std::uint32_t>(value.size()), value};
    }
    Field Short(std::uint16_t tag, int value) const
    {
        return {tag, kShort, 1, Number(static_cast<std::uint32_t>(value), 2)};
    }
    // Parts alternate numerator and denominator, so their number must be even; six parts make
    // count 3 and 24 bytes.
    Field Fractions(std::uint16_t tag, std::initializer_list<std::uint32_t> parts) const
    {
        Bytes value;
        for (const std::uint32_t part : parts)
            for (const unsigned char byte : Number(part, 4))
                value.push_back(byte);
        return {tag, kRational, static_cast<std::uint32_t>(parts.size() / 2), value};
    }

    static std::size_t Size(const std::vector<Field>& ifd) { return 2 + ifd.size() * kEntrySize + 4; }

    // The IFDs in order; the first starts right after the TIFF header.
    Bytes Write(const std::vector<std::vector<Field>>& ifds, std::size_t& valuesAt) const
    {
        // The IFD sizes are summed first because an entry needs its value's offset before the
        // later IFDs are written. Starting at 8 means the result must go right behind the TIFF
        // header.
        std::size_t values = kTiffHeader;
        for (const auto& ifd : ifds)
            values += Size(ifd);
        valuesAt = values;
        TiffWriter tiff(order_);
        Bytes area;
        for (const auto& ifd : ifds) {
            tiff.Put(static_cast<std::uint32_t>(ifd.size()), 2);
            for (const Field& field : ifd) {
                tiff.Put(field.tag, 2);
                tiff.Put(field.type, 2);
                tiff.Put(field.count, 4);
                if (field.value.size() <= 4) {
                    Bytes inEntry = field.value;
                    inEntry.resize(4, 0);
                    tiff.bytes.insert(tiff.bytes.end(), inEntry.begin(), inEntry.end());
                } else {
                    tiff.Put(static_cast<std::uint32_t>(values + area.size()), 4);
                    area.insert(area.end(), field.value.begin(), field.value.end());
                    // Padding keeps the next value's offset even, as TIFF requires; the field's
                    // count leaves the pad byte out.
                    if (area.size() % 2)
                        area.push_back(0);
                }
            }
            tiff.Put(0, 4);
        }
        tiff.bytes.insert(tiff.bytes.end(), area.begin(), area.end());
        return tiff.bytes;
    }

private:
    ByteOrder order_;
};

}  // namespace

CameraExifBytes CameraExifApp1(const CameraExif& exif)
{
    const IfdLayout layout(exif.order);
    std::vector<Field> shot;  // the EXIF IFD, tags in ascending order
    // A zero numerator stands for an absent value, and its field is then left out.
    if (exif.exposure[0])
        shot.push_back(layout.Fractions(0x829A, {exif.exposure[0], exif.exposure[1]}));
    if (exif.fNumber[0])
        shot.push_back(layout.Fractions(0x829D, {exif.fNumber[0], exif.fNumber[1]}));
    if (exif.iso)
        shot.push_back(layout.Short(0x8827, exif.iso));
    if (!exif.dateTaken.empty())
        shot.push_back(layout.Text(0x9003, exif.dateTaken));
    if (exif.focalLength[0])
        shot.push_back(layout.Fractions(0x920A, {exif.focalLength[0], exif.focalLength[1]}));
    if (exif.focalLength35)
        shot.push_back(layout.Short(0xA405, exif.focalLength35));
    if (!exif.lens.empty())
        shot.push_back(layout.Text(0xA434, exif.lens));
    std::vector<Field> gps;
    if (exif.location) {
        gps.push_back(layout.Text(0x0001, "N"));
        gps.push_back(layout.Fractions(0x0002, {48, 1, 51, 1, 2400, 100}));
        gps.push_back(layout.Text(0x0003, "E"));
        gps.push_back(layout.Fractions(0x0004, {2, 1, 21, 1, 300, 100}));
    }
    std::vector<Field> first;  // IFD0
    if (!exif.make.empty())
        first.push_back(layout.Text(0x010F, exif.make));
    if (!exif.model.empty())
        first.push_back(layout.Text(0x0110, exif.model));
    // The pointers to the EXIF and GPS IFDs, which follow IFD0 in that order.
    const std::size_t pointers = exif.location ? 2 : 1;
    // The pointer entries are not in first yet, so their size is added here. With make, model and
    // location this gives 8 + 30 + 24 = 62. The EXIF IFD is written and pointed to even when shot
    // is empty.
    const std::size_t shotAt = kTiffHeader + IfdLayout::Size(first) + pointers * kEntrySize;
    first.push_back({0x8769, kLong, 1, layout.Number(static_cast<std::uint32_t>(shotAt), 4)});
    if (exif.location)
        first.push_back({0x8825, kLong, 1,
                         layout.Number(static_cast<std::uint32_t>(shotAt + IfdLayout::Size(shot)), 4)});

    TiffWriter header(exif.order);
    header.bytes = BytesOf(std::string_view("Exif\0\0", kExifHeader));
    header.bytes.push_back(exif.order == ByteOrder::Motorola ? 'M' : 'I');
    header.bytes.push_back(header.bytes.back());
    header.Put(42, 2);
    header.Put(kTiffHeader, 4);
    std::size_t valuesAt = 0;
    // The order must match the offsets computed above: IFD0, EXIF, then GPS.
    const Bytes tiff = layout.Write(exif.location ? std::vector{first, shot, gps} : std::vector{first, shot},
                                    valuesAt);
    // Offsets count from the TIFF header's start.
    header.bytes.insert(header.bytes.end(), tiff.begin(), tiff.end());
    // The offset is where values too long for their entries begin; with no such values it equals
    // the data's size.
    return {header.bytes, kExifHeader + valuesAt};
}

// Fills each detail CameraExifApp1 tests for, so all three IFDs appear, with 4, 7 and 4 entries,
// and the reported values offset is 6 + 206 = 212.
CameraExif ACameraShot(ByteOrder order)
{
    CameraExif exif;
    exif.order = order;
    exif.make = "Canon";
    exif.model = "Canon EOS R5";
    exif.dateTaken = "2024:06:01 14:03:22";
    exif.lens = "RF24-105mm F4 L IS USM";
    exif.exposure[0] = 1;
    exif.exposure[1] = 250;
    exif.fNumber[0] = 28;
    exif.fNumber[1] = 10;
    exif.iso = 400;
    exif.focalLength[0] = 50;
    exif.focalLength[1] = 1;
    exif.focalLength35 = 75;
    exif.location = true;
    return exif;
}
