#pragma once
// How much memory the system can still hand out without swapping, so a picture
// too large for it fails with "Out of memory" instead of dragging the machine down.
#include <cstdint>
#include <optional>
#include <string>

struct MemoryFigures {
    // What can still be had: the kernel's MemAvailable, or less when the program's
    // control group and its parents leave less room under their limits (cgroup v2,
    // or v1's memory controller).
    std::optional<std::uint64_t> available;
    // The most the program could ever have: MemTotal, or the smallest group limit.
    std::optional<std::uint64_t> total;
};

// The figures now, or those set below; a figure is none when it cannot be read.
MemoryFigures SystemMemory();
// SystemMemory().available.
std::optional<std::uint64_t> AvailableMemory();

// False when less than `bytes` is available. When the figure cannot be read,
// everything fits and the allocation itself decides.
bool FitsInAvailableMemory(std::uint64_t bytes);

// Replaces the available figure until called again with none (tests, benchmarks);
// the total is unknown meanwhile.
void OverrideAvailableMemory(std::optional<std::uint64_t> bytes);

// Tests: the figures are read under this folder (<root>/proc/meminfo,
// <root>/proc/self/cgroup, <root>/sys/fs/cgroup/...); empty for the system's own.
// Window's thread, while no other thread reads the figures.
void SetMemoryFilesRoot(std::string root);
