/*
 * Gathers a JPEG file's facts in separate passes over the same bytes, each filling its own fields
 * of one PictureFacts. A walk over the markers finds the coding process, ExifOrientation gives the
 * orientation, and libjpeg then reads the header for the rest. The libjpeg pass writes straight
 * into the result and runs inside a try block, so the fields set before a failure survive it. That
 * makes the order of steps in ReadHeader matter.
 */
#include "platform/facts/picture_facts.h"

#include "platform/colour/colour_profile.h"
#include "platform/decoding/jpeg_decompressor.h"
#include "platform/decoding/picture_colours.h"
#include "platform/facts/jpeg_quality.h"
#include "platform/failures.h"
#include "platform/picture/exif_orientation.h"

#include <algorithm>
#include <iterator>
#include <new>
#include <string>

namespace {

constexpr unsigned char kMarker = 0xFF;
constexpr unsigned char kStartOfImage = 0xD8;
constexpr unsigned char kStartOfScan = 0xDA;
constexpr unsigned char kEndOfImage = 0xD9;

// SOF0..SOF15 but DHT (C4), JPG (C8) and DAC (CC), which share the range.
bool IsFrameHeader(unsigned char marker)
{
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

// Markers without a length: TEM and the restart markers.
bool StandsAlone(unsigned char marker)
{
    return marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7);
}

// Walks the segments ahead of the first scan for the frame header: libjpeg names
// no difference between baseline and extended, and refuses lossless files.
void ReadFrameKind(std::span<const unsigned char> jpeg, PictureFacts& facts)
{
    if (jpeg.size() < 2 || jpeg[0] != kMarker || jpeg[1] != kStartOfImage)
        return;
    std::size_t at = 2;
    // Here `at` stands where a marker should begin. Each turn moves it on by at least one byte,
    // even for a stored length of zero, so the walk ends on any input; a length that points past
    // the end just ends the loop.
    while (at + 1 < jpeg.size()) {
        if (jpeg[at] != kMarker)
            return;
        const unsigned char marker = jpeg[at + 1];
        if (marker == kMarker) {  // fill byte
            ++at;
            continue;
        }
        if (IsFrameHeader(marker)) {
            // The low four bits tell the frame types apart: 8 and up use arithmetic coding, and
            // the lowest three bits give the process. 0xC2 is progressive with Huffman coding;
            // 0xC9 is type 9, so arithmetic, with 1 left for extended. The default takes 5 to 7,
            // as IsFrameHeader lets no 4 through.
            const int type = marker & 0x0F;
            facts.coding = type >= 8 ? JpegCoding::Arithmetic : JpegCoding::Huffman;
            switch (type & 0x07) {
            case 0: facts.process = JpegProcess::Baseline; break;
            case 1: facts.process = JpegProcess::Extended; break;
            case 2: facts.process = JpegProcess::Progressive; break;
            case 3: facts.process = JpegProcess::Lossless; break;
            default: facts.process = JpegProcess::Hierarchical; break;
            }
            return;
        }
        // Compressed data follows a scan's header, and it has no lengths to step over.
        if (marker == kStartOfScan || marker == kEndOfImage)
            return;
        if (StandsAlone(marker)) {
            at += 2;
            continue;
        }
        // Both length bytes must lie within the data before they are read.
        if (at + 3 >= jpeg.size())
            return;
        // The length is big-endian and counts its own two bytes but not the marker's: 00 10 moves
        // on by 2 + 16 = 18 bytes.
        at += 2 + (std::size_t{jpeg[at + 2]} << 8 | jpeg[at + 3]);
    }
}

// The empty name for other colour spaces makes DescribePicture leave the line out.
const char* ColourModelName(J_COLOR_SPACE space)
{
    switch (space) {
    case JCS_GRAYSCALE: return "grayscale";
    case JCS_YCbCr: return "YCbCr";
    case JCS_RGB: return "RGB";
    case JCS_CMYK: return "CMYK";
    case JCS_YCCK: return "YCCK";
    default: return "";
    }
}

// From the first component's sampling factors against the others', when all the
// others share theirs (YCCK's K goes with Y); the factors themselves otherwise.
std::string Subsampling(const jpeg_decompress_struct& info)
{
    if (info.num_components < 2)
        return {};
    const jpeg_component_info* components = info.comp_info;
    // Leaves K out of the comparison for YCCK; CMYK has all its components compared.
    const int chromaEnd = info.jpeg_color_space == JCS_YCCK ? 3 : info.num_components;
    bool shared = true;
    for (int c = 2; c < chromaEnd; ++c)
        shared = shared && components[c].h_samp_factor == components[1].h_samp_factor
              && components[c].v_samp_factor == components[1].v_samp_factor;
    const int h = components[0].h_samp_factor;
    const int v = components[0].v_samp_factor;
    const int h1 = components[1].h_samp_factor;
    const int v1 = components[1].v_samp_factor;
    // The tests for zero come before the remainders, which would divide by it. Factors 2x2 against
    // 1x1 give the ratio 2, 2 and so "4:2:0"; 2x1 for all components gives 1, 1 and so "4:4:4". A
    // ratio not in the table, such as 3 across, falls through to the list "3x1, 1x1, 1x1".
    if (shared && h1 > 0 && v1 > 0 && h % h1 == 0 && v % v1 == 0) {
        struct Ratio {
            int across, down;
            const char* name;
        };
        static constexpr Ratio kRatios[] = {{1, 1, "4:4:4"}, {2, 1, "4:2:2"}, {2, 2, "4:2:0"},
                                            {1, 2, "4:4:0"}, {4, 1, "4:1:1"}, {4, 2, "4:1:0"}};
        for (const Ratio& ratio : kRatios)
            if (h / h1 == ratio.across && v / v1 == ratio.down)
                return ratio.name;
    }
    std::string factors;
    for (int c = 0; c < info.num_components; ++c)
        factors += (c ? ", " : "") + std::to_string(components[c].h_samp_factor) + "x"
                 + std::to_string(components[c].v_samp_factor);
    return factors;
}

// None when the component names a slot out of range or one the file has not filled. The table is
// copied, since libjpeg's own belongs to the decompressor.
std::optional<QuantTable> TableOf(const jpeg_decompress_struct& info, int component)
{
    const int slot = info.comp_info[component].quant_tbl_no;
    if (slot < 0 || slot >= NUM_QUANT_TBLS || !info.quant_tbl_ptrs[slot])
        return std::nullopt;
    QuantTable table;
    std::copy(std::begin(info.quant_tbl_ptrs[slot]->quantval), std::end(info.quant_tbl_ptrs[slot]->quantval),
              table.begin());
    return table;
}

std::optional<int> Quality(const jpeg_decompress_struct& info)
{
    const std::optional<QuantTable> luma = TableOf(info, 0);
    if (!luma)
        return std::nullopt;
    std::optional<QuantTable> chroma;
    // Only these colour spaces have their second component compared with the standard chroma
    // table; others, such as RGB and CMYK, are judged by the first component's table alone.
    if (info.num_components >= 3 && (info.jpeg_color_space == JCS_YCbCr || info.jpeg_color_space == JCS_YCCK)) {
        chroma = TableOf(info, 1);
        // An estimate from luma alone would look as complete as one from both, so there is none.
        if (!chroma)
            return std::nullopt;
    }
    return EstimateJpegQuality(*luma, chroma);
}

// An embedded profile takes precedence over the EXIF colour space, and the assumed sRGB is named
// only for three components.
std::string ProfileText(const PictureColours& colours, const jpeg_decompress_struct& info)
{
    if (colours.profile) {
        std::string name = IccDescription(*colours.profile);
        return name.empty() ? "embedded, without a name" : name;
    }
    if (colours.adobeRgb)
        return "Adobe RGB (EXIF)";
    return info.num_components == 3 ? "sRGB (none embedded)" : "none embedded";
}

void ReadHeader(std::span<const unsigned char> jpeg, PictureFacts& facts)
{
    JpegDecompressor decompressor(jpeg.data(), jpeg.size());
    auto read = [](j_decompress_ptr info) {
        // libjpeg must be told which application markers to save before it reads past them, so
        // this comes ahead of jpeg_read_header.
        KeepColourMarkers(info);
        jpeg_read_header(info, TRUE);
    };
    decompressor.Run(read);
    const jpeg_decompress_struct& info = decompressor.Info();
    // Reached only when the header was read; otherwise width keeps its zero, which DescribePicture
    // takes as unknown.
    facts.width = static_cast<int>(info.image_width);
    facts.height = static_cast<int>(info.image_height);
    facts.colourModel = ColourModelName(info.jpeg_color_space);
    facts.subsampling = Subsampling(info);
    facts.quality = Quality(info);
    if (const jpeg_marker_struct* exif = ExifMarker(info))
        facts.camera = ReadCameraFacts({exif->data, exif->data_length});
    // Last: a faulty profile's chunks fail here, with every other fact read.
    facts.profile = ProfileText(ReadPictureColours(decompressor), info);
}

}  // namespace

PictureFacts ReadPictureFacts(std::span<const unsigned char> jpeg)
{
    PictureFacts facts;
    facts.fileBytes = jpeg.size();
    ReadFrameKind(jpeg, facts);
    facts.orientation = ExifOrientation(jpeg);
    // Running out of memory is treated like a faulty header: the facts gathered so far are
    // returned.
    try {
        ReadHeader(jpeg, facts);
    } catch (const EJPEG&) {
        // What was read before libjpeg stopped stays.
    } catch (const std::bad_alloc&) {
    }
    return facts;
}
