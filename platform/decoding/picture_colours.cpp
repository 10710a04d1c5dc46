/*
 * Collects what a JPEG's kept application markers say of its colours. KeepColourMarkers has
 * libjpeg store them while the header is read; ReadPictureColours then walks that list, takes the
 * ICC profile if there is a usable one and falls back on EXIF otherwise. The profile bytes are
 * copied, so the result outlives the decompressor, whereas ExifMarker returns a pointer into
 * libjpeg's own memory.
 */
#include "platform/decoding/picture_colours.h"

#include "platform/colour/colour_profile.h"
#include "platform/colour/exif_colour_space.h"
#include "platform/decoding/decode_settings.h"
#include "platform/decoding/jpeg_decompressor.h"

#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

constexpr int kApp1 = JPEG_APP0 + 1;
constexpr int kApp2 = JPEG_APP0 + 2;
// A marker's length field has 16 bits, so this limit never cuts one short.
constexpr unsigned kWholeMarker = 0xFFFF;
constexpr unsigned char kIccSignature[] = "ICC_PROFILE";  // with its terminating zero
constexpr std::size_t kIccChunkHeader = sizeof kIccSignature + 2;  // + sequence number, count
constexpr unsigned char kExifSignature[] = {'E', 'x', 'i', 'f', 0, 0};

bool Starts(const jpeg_marker_struct& marker, const unsigned char* signature, std::size_t size)
{
    return marker.data_length >= size && std::memcmp(marker.data, signature, size) == 0;
}

// What the profile's chunks add up to, without reading them.
std::size_t IccBytes(const jpeg_decompress_struct& info)
{
    std::size_t total = 0;
    // The signature check guarantees 12 bytes but the chunk header takes 14. The min keeps the
    // unsigned subtraction from wrapping: a marker of 13 bytes adds 0.
    for (const jpeg_marker_struct* marker = info.marker_list; marker; marker = marker->next)
        if (marker->marker == kApp2 && Starts(*marker, kIccSignature, sizeof kIccSignature))
            total += marker->data_length - std::min<std::size_t>(marker->data_length, kIccChunkHeader);
    return total;
}

}  // namespace

const jpeg_marker_struct* ExifMarker(const jpeg_decompress_struct& info)
{
    for (const jpeg_marker_struct* marker = info.marker_list; marker; marker = marker->next)
        if (marker->marker == kApp1 && Starts(*marker, kExifSignature, sizeof kExifSignature))
            return marker;
    return nullptr;
}

void KeepColourMarkers(j_decompress_ptr info)
{
    jpeg_save_markers(info, kApp1, kWholeMarker);
    jpeg_save_markers(info, kApp2, kWholeMarker);
}

PictureColours ReadPictureColours(JpegDecompressor& decompressor)
{
    PictureColours colours;
    const jpeg_decompress_struct& info = decompressor.Info();
    const std::size_t iccBytes = IccBytes(info);
    // The sum is checked first, so that an oversized profile is turned down before libjpeg
    // allocates a buffer for it.
    if (iccBytes > 0 && iccBytes <= ColourProfile::kMaxBytes) {
        // libjpeg checks the chunks' sequence and hands over one buffer of its malloc.
        JOCTET* data = nullptr;
        unsigned int size = 0;
        auto read = [&data, &size](j_decompress_ptr info) {
            if (!jpeg_read_icc_profile(info, &data, &size))
                data = nullptr;
        };
        decompressor.Run(read);
        if (data) {
            // Takes over the malloc'd buffer before the copy, which may throw; it is then freed on
            // either path.
            const std::unique_ptr<JOCTET, decltype(&std::free)> owned(data, &std::free);
            colours.profile = std::make_shared<const std::vector<std::uint8_t>>(data, data + size);
        }
    }
    // EXIF counts only for three-component pictures, as Adobe RGB describes neither gray nor CMYK
    // values.
    if (!colours.profile && info.jpeg_color_space != JCS_GRAYSCALE && !HasFourComponents(info))
        if (const jpeg_marker_struct* exif = ExifMarker(info))
            colours.adobeRgb = ExifSaysAdobeRgb({exif->data, exif->data_length});
    return colours;
}
