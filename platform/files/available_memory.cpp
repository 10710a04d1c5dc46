#include "platform/files/available_memory.h"

#include <cinttypes>
#include <cstdio>
#include <optional>

namespace {

// MemAvailable from /proc/meminfo, in bytes.
std::optional<std::uint64_t> AvailableMemory()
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

bool FitsInAvailableMemory(std::uint64_t bytes)
{
    const std::optional<std::uint64_t> available = AvailableMemory();
    return !available || bytes <= *available;
}
