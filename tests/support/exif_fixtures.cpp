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
    tiff.Put(static_cast<std::uint32_t>(recipe.entriesBefore + 1), 2);
    for (int i = 0; i < recipe.entriesBefore; ++i)
        tiff.Entry(static_cast<std::uint16_t>(0x0100 + i), 3, 1, 640);  // image width, height...
    tiff.Entry(0x0112, 3, 1, static_cast<std::uint16_t>(recipe.orientation));
    tiff.Put(0, 4);  // no next IFD
    return tiff.bytes;
}

std::size_t OrientationEntryOffset(const ExifRecipe& recipe)
{
    return kExifHeader + kTiffHeader + 2 + static_cast<std::size_t>(recipe.entriesBefore) * kEntrySize;
}
