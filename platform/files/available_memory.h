#pragma once
// How much memory the system can still hand out without swapping, so a picture
// too large for it fails with "Out of memory" instead of dragging the machine down.
#include <cstdint>
#include <optional>

// MemAvailable from /proc/meminfo in bytes, or the figure set below; none when it
// cannot be read.
std::optional<std::uint64_t> AvailableMemory();

// False when the kernel reports less than `bytes` available. When the figure cannot
// be read, everything fits and the allocation itself decides.
bool FitsInAvailableMemory(std::uint64_t bytes);

// Replaces the kernel's figure until called again with none (tests, benchmarks).
void OverrideAvailableMemory(std::optional<std::uint64_t> bytes);
