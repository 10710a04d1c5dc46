#pragma once
// Whether a picture can be decoded in the memory the machine has: libjpeg's working
// memory plus the bitmap must fit the available memory less a reserve and less what
// the decodings under way will still take.
#include <atomic>
#include <cstdint>
#include <cstdio>  // jpeglib.h needs FILE
#include <optional>

#include <jpeglib.h>

// The least that is kept back from the available memory for everything else: what
// a small desktop (display server, panel, a browser tab or two) needs to stay usable.
constexpr std::uint64_t kMemoryReserve = std::uint64_t{256} << 20;

// What no machine has: the figure for a decoding that could not be held to what
// its file holds (see data_reach.h). It never fits.
constexpr std::uint64_t kBeyondAnyMemory = std::uint64_t{1} << 62;

// What is kept back: kMemoryReserve, or an eighth of the total (machine or control
// group limit) when that is more. Low-memory killers (earlyoom, for one) act when
// less than a tenth is left; an eighth keeps the machine clear of them with room
// for the rest of the desktop to grow meanwhile. Without a total, the least.
std::uint64_t MemoryReserve(std::optional<std::uint64_t> total);

// The large parts of libjpeg's working memory for a decompression set up by
// jpeg_read_header (and the caller's output settings): the whole-picture
// coefficient buffer of progressive and multi-scan files, and the two-pass colour
// quantiser's whole-picture buffer and histogram. kBeyondAnyMemory for a file
// declaring far more than its data holds, of a kind that would have to be decoded
// whole (DataReach::Unbounded).
std::uint64_t LibjpegWorkingMemory(const jpeg_decompress_struct& info);

// One decoding's claim on memory, registered from the moment its job exists: the
// most it will hold (bitmap and libjpeg's working memory), less what of that is
// already in memory (which the kernel's figure already leaves out). Released when
// its thread has let go of what it has not written: from then on the kernel's
// figure tells it all. Lock-free: workers update it beside the window's thread.
class DecodingMemoryClaim {
public:
    explicit DecodingMemoryClaim(std::uint64_t most) noexcept;
    ~DecodingMemoryClaim() { Release(); }
    DecodingMemoryClaim(const DecodingMemoryClaim&) = delete;
    DecodingMemoryClaim& operator=(const DecodingMemoryClaim&) = delete;

    // This much of it is in memory now (the bitmap's rows written, say).
    void NoteResident(std::uint64_t bytes) noexcept;
    // It takes nothing more.
    void Release() noexcept;

private:
    const std::uint64_t most_;
    std::atomic<std::uint64_t> pending_;
};

// The decodings' claims not yet in memory, summed.
std::uint64_t ClaimedDecodingMemory();

// bytes <= available - reserve - claimed (+ freeable). When the available figure
// cannot be read, everything fits and the allocations decide (but kBeyondAnyMemory
// never does). Window's thread.
bool FitsDecodingMemory(std::uint64_t bytes);

// Window's thread: a complete picture made ahead of need, which a display lets go
// before it allocates. Its bytes count as available while no decoding thread lives
// (so no thread shares them); 0 for none.
void SetFreeableMemory(std::uint64_t bytes);

// Window's thread: while it lives, the shown picture's memory, which the display
// checking the next picture lets go before it allocates, counts as the picture made
// ahead does.
class ReplacedPictureMemory {
public:
    explicit ReplacedPictureMemory(std::uint64_t bytes) noexcept;
    ~ReplacedPictureMemory();
    ReplacedPictureMemory(const ReplacedPictureMemory&) = delete;
    ReplacedPictureMemory& operator=(const ReplacedPictureMemory&) = delete;
};
