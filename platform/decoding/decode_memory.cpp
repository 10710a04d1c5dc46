#include "platform/decoding/decode_memory.h"

#include "platform/decoding/data_reach.h"
#include "platform/files/available_memory.h"

namespace {

std::uint64_t freeable = 0;

std::uint64_t RoundUp(std::uint64_t value, std::uint64_t multiple)
{
    return multiple == 0 ? value : (value + multiple - 1) / multiple * multiple;
}

// libjpeg keeps a whole-picture coefficient buffer when the first scan does not
// hold every component in full: progressive files, and baseline files with one
// scan per component.
bool NeedsCoefficientBuffer(const jpeg_decompress_struct& info)
{
    return info.progressive_mode || info.buffered_image || info.comps_in_scan < info.num_components;
}

}  // namespace

std::uint64_t LibjpegWorkingMemory(const jpeg_decompress_struct& info)
{
    if (AssessDataReach(info) == DataReach::Unbounded)
        return kBeyondAnyMemory;
    std::uint64_t bytes = 0;
    if (NeedsCoefficientBuffer(info)) {
        for (int i = 0; i < info.num_components; ++i) {
            const jpeg_component_info& component = info.comp_info[i];
            bytes += RoundUp(component.width_in_blocks, component.h_samp_factor)
                * RoundUp(component.height_in_blocks, component.v_samp_factor) * sizeof(JBLOCK);
        }
    }
    // The two-pass quantiser (three output components) stores the whole picture
    // before its second pass, plus a histogram of 32 x 64 x 32 counters.
    if (info.quantize_colors && info.two_pass_quantize && info.out_color_components == 3) {
        const std::uint64_t rowBytes = std::uint64_t{info.output_width} * 3;
        bytes += rowBytes * RoundUp(info.output_height, info.max_v_samp_factor) + 32 * 64 * 32 * sizeof(UINT16);
    }
    return bytes;
}

bool FitsDecodingMemory(std::uint64_t bytes)
{
    std::optional<std::uint64_t> available = AvailableMemory();
    if (available)
        *available += freeable;
    if (bytes >= kBeyondAnyMemory)
        return false;
    return !available || (*available >= kMemoryReserve && bytes <= *available - kMemoryReserve);
}

void SetFreeableMemory(std::uint64_t bytes)
{
    freeable = bytes;
}
