/*
 * Estimates the large buffers libjpeg will need for a picture and decides whether a decoding fits
 * the memory available now. Decodings under way hold claims summed in one atomic counter, lowered
 * as their rows land. The freeable and replaced amounts are plain variables, so setting them and
 * asking for a fit belong on one thread.
 */
#include "platform/decoding/decode_memory.h"

#include "platform/decoding/data_reach.h"
#include "platform/decoding/background_work.h"
#include "platform/files/available_memory.h"

#include <algorithm>
#include <limits>

namespace {

std::uint64_t freeable = 0;
std::uint64_t replaced = 0;
std::atomic<std::uint64_t> claimed{0};

std::uint64_t SaturatingAdd(std::uint64_t a, std::uint64_t b)
{
    return a > std::numeric_limits<std::uint64_t>::max() - b ? std::numeric_limits<std::uint64_t>::max() : a + b;
}

// Pads to whole sampling groups: 5 blocks at a factor of 2 take 6.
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
    // FitsDecodingMemory refuses this value even where the system's figures are unknown.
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

std::uint64_t MemoryReserve(std::optional<std::uint64_t> total)
{
    // An unknown total counts as 0, which leaves the fixed minimum.
    return std::max(kMemoryReserve, total.value_or(0) / 8);
}

DecodingMemoryClaim::DecodingMemoryClaim(std::uint64_t most) noexcept : most_(most), pending_(most)
{
    claimed.fetch_add(most, std::memory_order_relaxed);
}

// Takes the running total, not an increment: pages already written have left the available figure
// and would count twice. With most_ at 100, totals of 30 then 50 lower the claim by 30, then 20; a
// smaller total changes nothing.
void DecodingMemoryClaim::NoteResident(std::uint64_t bytes) noexcept
{
    const std::uint64_t left = most_ - std::min(bytes, most_);
    std::uint64_t pending = pending_.load(std::memory_order_relaxed);
    while (left < pending) {
        // A failed exchange reloads pending, so after a Release the loop ends with nothing
        // subtracted twice.
        if (pending_.compare_exchange_weak(pending, left, std::memory_order_relaxed)) {
            claimed.fetch_sub(pending - left, std::memory_order_relaxed);
            return;
        }
    }
}

void DecodingMemoryClaim::Release() noexcept
{
    // The exchange leaves 0 behind, so a second call subtracts nothing.
    claimed.fetch_sub(pending_.exchange(0, std::memory_order_relaxed), std::memory_order_relaxed);
}

std::uint64_t ClaimedDecodingMemory()
{
    return claimed.load(std::memory_order_relaxed);
}

bool FitsDecodingMemory(std::uint64_t bytes)
{
    if (bytes >= kBeyondAnyMemory)
        return false;
    const MemoryFigures figures = SystemMemory();
    if (!figures.available)
        return true;
    const std::uint64_t letGo = SaturatingAdd(freeable, replaced);
    // While any background thread runs, none of the memory to be let go is counted.
    const std::uint64_t available
        = SaturatingAdd(*figures.available, letGo > 0 && BackgroundThreadCount() == 0 ? letGo : 0);
    // Saturating, since a wrapped sum would look small and pass.
    const std::uint64_t needed
        = SaturatingAdd(SaturatingAdd(bytes, MemoryReserve(figures.total)), ClaimedDecodingMemory());
    return needed <= available;
}

void SetFreeableMemory(std::uint64_t bytes)
{
    freeable = bytes;
}

ReplacedPictureMemory::ReplacedPictureMemory(std::uint64_t bytes) noexcept
{
    // Overwrites rather than adds, so only one such object may live at a time.
    replaced = bytes;
}

ReplacedPictureMemory::~ReplacedPictureMemory()
{
    replaced = 0;
}
