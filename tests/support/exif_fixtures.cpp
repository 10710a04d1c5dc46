#include "tests/support/exif_fixtures.h"

#include <cstdint>

namespace {

constexpr std::size_t kExifHeader = 6;  // "Exif" and two zero bytes
constexpr std::size_t kTiffHeader = 8;
constexpr std::size_t kEntrySize = 12;

class TiffWriter {
public:
    explicit TiffWriter(ByteOrder order) : order_(order) {}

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
    tiff.bytes = BytesOf(std::string_view("Exif\0\0", kExifHeader));
    tiff.bytes.push_back(recipe.order == ByteOrder::Motorola ? 'M' : 'I');
    tiff.bytes.push_back(tiff.bytes.back());
    tiff.Put(42, 2);
    tiff.Put(kTiffHeader, 4);  // IFD0 right after the header
    const int entries = recipe.entriesBefore + 1 + (recipe.adobeRgb ? 1 : 0);
    tiff.Put(static_cast<std::uint32_t>(entries), 2);
    for (int i = 0; i < recipe.entriesBefore; ++i)
        tiff.Entry(static_cast<std::uint16_t>(0x0100 + i), 3, 1, 640);  // image width, height...
    tiff.Entry(0x0112, 3, 1, static_cast<std::uint16_t>(recipe.orientation));
    // The EXIF IFD, then the interoperability IFD, right after IFD0 (offsets count
    // from the TIFF header).
    const std::size_t exifIfd = kTiffHeader + 2 + static_cast<std::size_t>(entries) * kEntrySize + 4;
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

std::size_t OrientationEntryOffset(const ExifRecipe& recipe)
{
    return kExifHeader + kTiffHeader + 2 + static_cast<std::size_t>(recipe.entriesBefore) * kEntrySize;
}
