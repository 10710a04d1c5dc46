#pragma once
// Whether a picture can be decoded in the memory the machine has: libjpeg's working
// memory plus the bitmap must fit the available memory less a reserve.
#include <cstdint>
#include <cstdio>  // jpeglib.h needs FILE

#include <jpeglib.h>

// What is kept back from the available memory for everything else.
constexpr std::uint64_t kMemoryReserve = std::uint64_t{256} << 20;

// What no machine has: the figure for a decoding that could not be held to what
// its file holds (see data_reach.h). It never fits.
constexpr std::uint64_t kBeyondAnyMemory = std::uint64_t{1} << 62;

// The large parts of libjpeg's working memory for a decompression set up by
// jpeg_read_header (and the caller's output settings): the whole-picture
// coefficient buffer of progressive and multi-scan files, and the two-pass colour
// quantiser's whole-picture buffer and histogram. kBeyondAnyMemory for a file
// declaring far more than its data holds, of a kind that would have to be decoded
// whole (DataReach::Unbounded).
std::uint64_t LibjpegWorkingMemory(const jpeg_decompress_struct& info);

// bytes <= available - kMemoryReserve. When the available figure cannot be read,
// everything fits and the allocations decide (but kBeyondAnyMemory never does).
bool FitsDecodingMemory(std::uint64_t bytes);

// Window's thread: memory held by a picture made ahead of need, which is let go
// before a display allocates; it counts as available.
void SetFreeableMemory(std::uint64_t bytes);
