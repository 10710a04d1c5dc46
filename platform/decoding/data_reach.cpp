#include "platform/decoding/data_reach.h"

#include <cstddef>
#include <cstring>

namespace {

// Up to this many blocks a picture is simply decoded whole, whatever its file
// holds: 64 megapixels of grayscale, 43 of 4:2:0 colour.
constexpr std::uint64_t kWholeBlocks = std::uint64_t{1} << 20;
// Quantised output (grayscale, 8-bit colour) has no steady rows, but is decoded in
// one pass: up to this many blocks (a 12800 x 12800 grayscale picture), taking a
// second or two, it is decoded whole rather than refused.
constexpr std::uint64_t kQuantizedWholeBlocks = std::uint64_t{5} << 19;
// Huffman-coded data spends at least one bit a block: more blocks than this per
// byte of data cannot all be coded.
constexpr std::uint64_t kBlocksPerByte = 8;
// Restart markers two bytes apart make the decoder go through a whole restart
// interval of blocks for each, data or not: so many blocks at most.
constexpr std::uint64_t kRestartReachBlocks = std::uint64_t{1} << 20;

constexpr int kRst0 = 0xD0;
constexpr int kRst7 = 0xD7;
constexpr int kSoi = 0xD8;
constexpr int kEoi = 0xD9;
constexpr int kSos = 0xDA;
constexpr int kDri = 0xDD;
constexpr int kTem = 0x01;
constexpr int kFirstValidMarker = 0xC0;

bool IsRestart(int marker)
{
    return marker >= kRst0 && marker <= kRst7;
}

struct Bytes {
    const JOCTET* at;
    const JOCTET* end;
};

// Where a scan's data stops for the entropy decoder: the marker that stops it (0
// when the data runs out first) and the restart markers passed on the way.
struct ScanDataEnd {
    int marker = 0;
    std::uint64_t restarts = 0;
};

ScanDataEnd WalkScanData(Bytes& bytes, unsigned int restartInterval)
{
    ScanDataEnd result;
    while (bytes.at < bytes.end) {
        // Markers are rare in entropy-coded data: memchr skips to the next one.
        const void* found = std::memchr(bytes.at, 0xFF, static_cast<std::size_t>(bytes.end - bytes.at));
        if (!found) {
            bytes.at = bytes.end;
            break;
        }
        bytes.at = static_cast<const unsigned char*>(found) + 1;
        while (bytes.at < bytes.end && *bytes.at == 0xFF)  // fill bytes
            ++bytes.at;
        if (bytes.at == bytes.end)
            break;
        const int marker = *bytes.at++;
        if (marker == 0)  // a stuffed data byte
            continue;
        if (EndsScanData(marker, restartInterval)) {
            result.marker = marker;
            return result;
        }
        if (IsRestart(marker))
            ++result.restarts;
    }
    return result;
}

std::uint64_t DeclaredBlocks(const jpeg_decompress_struct& info)
{
    std::uint64_t blocks = 0;
    for (int i = 0; i < info.num_components; ++i)
        blocks += std::uint64_t{info.comp_info[i].width_in_blocks} * info.comp_info[i].height_in_blocks;
    return blocks;
}

std::uint64_t BlocksPerMcu(const jpeg_decompress_struct& info)
{
    if (info.comps_in_scan == 1)
        return 1;
    std::uint64_t blocks = 0;
    for (int i = 0; i < info.comps_in_scan; ++i)
        blocks += std::uint64_t(info.cur_comp_info[i]->h_samp_factor * info.cur_comp_info[i]->v_samp_factor);
    return blocks;
}

Bytes SourceBytes(const jpeg_decompress_struct& info)
{
    return {info.src->next_input_byte, info.src->next_input_byte + info.src->bytes_in_buffer};
}

std::size_t SegmentLength(const Bytes& bytes)
{
    if (bytes.end - bytes.at < 2)
        return static_cast<std::size_t>(bytes.end - bytes.at);
    return std::size_t{bytes.at[0]} << 8 | bytes.at[1];
}

// The next marker between segments; libjpeg skips anything else on the way.
int NextMarker(Bytes& bytes)
{
    for (;;) {
        while (bytes.at < bytes.end && *bytes.at != 0xFF)
            ++bytes.at;
        while (bytes.at < bytes.end && *bytes.at == 0xFF)
            ++bytes.at;
        if (bytes.at == bytes.end)
            return 0;
        const int marker = *bytes.at++;
        if (marker != 0)
            return marker;
    }
}

}  // namespace

bool EndsScanData(int marker, unsigned int restartInterval)
{
    if (restartInterval == 0)
        return marker != 0;
    return marker >= kFirstValidMarker && !IsRestart(marker);
}

DataReach AssessDataReach(const jpeg_decompress_struct& info)
{
    const std::uint64_t blocks = DeclaredBlocks(info);
    const std::uint64_t dataBytes = info.src->bytes_in_buffer;
    if (blocks <= kWholeBlocks || blocks <= kBlocksPerByte * dataBytes)
        return DataReach::Whole;
    // Past the end of its data the file's rows repeat only where libjpeg decodes
    // zero blocks into rows without any state carried from one row to the next:
    // Huffman coding (the arithmetic decoder goes on decoding from zero bits), one
    // first scan holding every component (else later scans fill a whole-picture
    // coefficient buffer) and no colour quantisation (its dithering carries errors
    // down the rows, out of sight, and the two-pass one needs every row first: a
    // quantised picture of one such scan is decoded whole where that stays cheap).
    if (info.arith_code || info.comps_in_scan != info.num_components)
        return DataReach::Unbounded;
    Bytes bytes = SourceBytes(info);
    const ScanDataEnd end = WalkScanData(bytes, info.restart_interval);
    // A progressive file is read scan after scan: only its first one may exist.
    if (info.progressive_mode && end.marker != 0 && end.marker != kEoi)
        return DataReach::Unbounded;
    if (info.quantize_colors)
        return blocks <= kQuantizedWholeBlocks ? DataReach::Whole : DataReach::Unbounded;
    if (info.restart_interval > 0) {
        // Each restart marker may stand for up to three restart intervals (libjpeg
        // treats a marker one or two ahead as the end of empty intervals).
        const std::uint64_t reach = (3 * end.restarts + 1) * info.restart_interval * BlocksPerMcu(info);
        if (reach > kRestartReachBlocks && reach > kBlocksPerByte * dataBytes)
            return DataReach::Unbounded;
    }
    return DataReach::UpToItsEnd;
}

int CountScans(const jpeg_decompress_struct& info)
{
    Bytes bytes = SourceBytes(info);
    unsigned int restartInterval = info.restart_interval;
    int scans = 1;
    int marker = WalkScanData(bytes, restartInterval).marker;
    while (marker != 0 && marker != kEoi) {
        if (marker == kSos)
            ++scans;
        if (marker != kSoi && marker != kTem && !IsRestart(marker)) {
            const std::size_t length = SegmentLength(bytes);
            if (marker == kDri && length == 4 && bytes.end - bytes.at >= 4)
                restartInterval = unsigned{bytes.at[2]} << 8 | bytes.at[3];
            if (length < 2 || length > static_cast<std::size_t>(bytes.end - bytes.at))
                break;
            bytes.at += length;
        }
        marker = marker == kSos ? WalkScanData(bytes, restartInterval).marker : NextMarker(bytes);
    }
    return scans;
}
