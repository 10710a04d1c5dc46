#include "platform/files/available_memory.h"

#include <atomic>
#include <cinttypes>
#include <cstdio>

namespace {

constexpr std::uint64_t kNoOverride = UINT64_MAX;
// Read by the threads that prepare pictures too.
std::atomic<std::uint64_t> overridden{kNoOverride};

std::optional<std::uint64_t> KernelAvailableMemory()
{
    std::FILE* meminfo = std::fopen("/proc/meminfo", "re");
    if (!meminfo)
        return std::nullopt;
    std::optional<std::uint64_t> available;
    char line[256];
    while (!available && std::fgets(line, sizeof line, meminfo)) {
        std::uint64_t kibibytes = 0;
        if (std::sscanf(line, "MemAvailable: %" SCNu64 " kB", &kibibytes) == 1)
            available = kibibytes * 1024;
    }
    std::fclose(meminfo);
    return available;
}

}  // namespace

std::optional<std::uint64_t> AvailableMemory()
{
    const std::uint64_t fixed = overridden.load(std::memory_order_relaxed);
    if (fixed != kNoOverride)
        return fixed;
    return KernelAvailableMemory();
}

bool FitsInAvailableMemory(std::uint64_t bytes)
{
    const std::optional<std::uint64_t> available = AvailableMemory();
    return !available || bytes <= *available;
}

void OverrideAvailableMemory(std::optional<std::uint64_t> bytes)
{
    overridden.store(bytes.value_or(kNoOverride), std::memory_order_relaxed);
}
