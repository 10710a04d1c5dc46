/*
 * Walks the marker segments of a JPEG, finds the first APP1 segment with the Exif header, and
 * looks up the orientation tag in the TIFF data behind it. ExifOrientation hands OrientationInTiff
 * a span that starts at the TIFF header, so the offsets in the directory count from index 0 of
 * that span. TiffReader checks the bounds of each read, and a failed read ends in the value 1.
 */
#include "platform/picture/exif_orientation.h"

#include <cstdint>
#include <cstring>
#include <optional>

namespace {

constexpr int kAsStored = 1;
constexpr unsigned char kApp1 = 0xE1;
constexpr unsigned char kStartOfScan = 0xDA;
constexpr unsigned char kEndOfImage = 0xD9;
constexpr std::uint16_t kOrientationTag = 0x0112;
constexpr std::uint16_t kTypeShort = 3;
constexpr std::size_t kIfdEntrySize = 12;

using Bytes = std::span<const unsigned char>;

// Reads TIFF fields in the byte order the TIFF header names; nothing outside `data`.
class TiffReader {
public:
    TiffReader(Bytes data, bool bigEndian) : data_(data), bigEndian_(bigEndian) {}

    std::optional<std::uint32_t> Read(std::size_t at, std::size_t width) const
    {
        // Compares by subtraction, since at + width could wrap around; the first test keeps the
        // subtraction from going below zero.
        if (at > data_.size() || data_.size() - at < width)
            return std::nullopt;
        std::uint32_t value = 0;
        for (std::size_t i = 0; i < width; ++i) {
            // Takes the most significant byte first, from the front or the back: 01 12 read
            // big-endian and 12 01 read little-endian both give 0x0112.
            const unsigned char byte = data_[at + (bigEndian_ ? i : width - 1 - i)];
            value = value << 8 | byte;
        }
        return value;
    }
    std::optional<std::uint32_t> U16(std::size_t at) const { return Read(at, 2); }
    std::optional<std::uint32_t> U32(std::size_t at) const { return Read(at, 4); }

private:
    Bytes data_;
    bool bigEndian_;
};

int OrientationInTiff(Bytes tiff)
{
    if (tiff.size() < 8)
        return kAsStored;
    bool bigEndian;
    if (tiff[0] == 'I' && tiff[1] == 'I')
        bigEndian = false;
    else if (tiff[0] == 'M' && tiff[1] == 'M')
        bigEndian = true;
    else
        return kAsStored;
    const TiffReader reader(tiff, bigEndian);
    const auto magic = reader.U16(2);
    const auto ifd = reader.U32(4);
    if (magic != 42u || !ifd)
        return kAsStored;
    const auto count = reader.U16(*ifd);
    if (!count)
        return kAsStored;
    for (std::size_t i = 0; i < *count; ++i) {
        // The entries follow the two-byte count: with the directory at 8, entry 0 starts at 10 and
        // entry 1 at 22.
        const std::size_t entry = *ifd + 2 + i * kIfdEntrySize;
        const auto tag = reader.U16(entry);
        if (!tag)
            return kAsStored;  // the directory runs past the data
        if (*tag != kOrientationTag)
            continue;
        // One SHORT sits in the first two bytes of the entry's value field.
        const auto type = reader.U16(entry + 2);
        const auto values = reader.U32(entry + 4);
        const auto value = reader.U16(entry + 8);
        // An empty optional compares unequal, so a truncated type or count is rejected together
        // with a wrong one.
        if (type != kTypeShort || values != 1u || !value || *value < 1 || *value > 8)
            return kAsStored;
        return static_cast<int>(*value);
    }
    return kAsStored;
}

bool IsExifHeader(Bytes payload)
{
    static constexpr unsigned char kExif[] = {'E', 'x', 'i', 'f', 0, 0};
    return payload.size() >= sizeof kExif && std::memcmp(payload.data(), kExif, sizeof kExif) == 0;
}

// Markers that stand alone, without a length: restarts and TEM.
bool HasNoLength(unsigned char marker)
{
    return (marker >= 0xD0 && marker <= 0xD7) || marker == 0x01;
}

}  // namespace

int ExifOrientation(Bytes jpeg)
{
    if (jpeg.size() < 2 || jpeg[0] != 0xFF || jpeg[1] != 0xD8)
        return kAsStored;
    std::size_t at = 2;
    // The metadata segments come before the first scan; each step moves forward.
    while (at < jpeg.size() && jpeg[at] == 0xFF) {
        while (at < jpeg.size() && jpeg[at] == 0xFF)
            ++at;  // fill bytes
        if (at >= jpeg.size())
            break;
        const unsigned char marker = jpeg[at++];
        if (marker == kStartOfScan || marker == kEndOfImage)
            break;
        if (HasNoLength(marker))
            continue;
        if (jpeg.size() - at < 2)
            break;
        const std::size_t length = std::size_t{jpeg[at]} << 8 | jpeg[at + 1];
        // The length counts its own two bytes: 16 means 14 bytes of payload and a step of 16.
        // Below 2, length - 2 would wrap; past the end, the payload would leave the file.
        if (length < 2 || length > jpeg.size() - at)
            break;
        const Bytes payload = jpeg.subspan(at + 2, length - 2);
        // APP1 can hold other data, such as XMP, so the walk goes on past segments without the
        // Exif header.
        if (marker == kApp1 && IsExifHeader(payload))
            return OrientationInTiff(payload.subspan(6));
        at += length;
    }
    return kAsStored;
}
