#include "platform/files/available_memory.h"

#include <algorithm>
#include <atomic>
#include <cinttypes>
#include <cstdio>
#include <cstring>

namespace {

constexpr std::uint64_t kNoOverride = UINT64_MAX;
// Read by the threads that prepare pictures too.
std::atomic<std::uint64_t> overridden{kNoOverride};
std::string filesRoot;

std::optional<std::uint64_t> Smaller(std::optional<std::uint64_t> a, std::optional<std::uint64_t> b)
{
    if (a && b)
        return std::min(*a, *b);
    return a ? a : b;
}

// The number a "<key> <number>" line of the file gives (key empty: the file's
// first word), times unit.
std::optional<std::uint64_t> ReadFigure(const std::string& path, const char* key, std::uint64_t unit = 1)
{
    std::FILE* file = std::fopen((filesRoot + path).c_str(), "re");
    if (!file)
        return std::nullopt;
    std::optional<std::uint64_t> figure;
    char line[256];
    const std::size_t keyLength = std::strlen(key);
    while (!figure && std::fgets(line, sizeof line, file)) {
        if (std::strncmp(line, key, keyLength) != 0)
            continue;
        std::uint64_t value = 0;
        if (std::sscanf(line + keyLength, " %" SCNu64, &value) == 1)
            figure = value * unit;
        else
            break;  // "max": no limit
    }
    std::fclose(file);
    return figure;
}

// The program's group in the unified hierarchy ("/" for the root), none without one.
std::optional<std::string> OwnControlGroup()
{
    std::FILE* file = std::fopen((filesRoot + "/proc/self/cgroup").c_str(), "re");
    if (!file)
        return std::nullopt;
    std::optional<std::string> group;
    char line[4096];
    while (!group && std::fgets(line, sizeof line, file)) {
        if (std::strncmp(line, "0::", 3) != 0)
            continue;
        std::string path = line + 3;
        path.erase(path.find_last_not_of('\n') + 1);
        if (!path.empty() && path.front() == '/')
            group = path;
    }
    std::fclose(file);
    return group;
}

// What each group from the program's up to the root may still take under its limit
// (the smallest), and the smallest limit. A group counts its page cache as used; the
// inactive part of it is given back before the limit is enforced, so it counts as
// room. "max" means no limit at that level; a group namespace shows its own group as
// the root, so the root's files are read too where they exist.
MemoryFigures ControlGroupFigures()
{
    MemoryFigures figures;
    std::optional<std::string> group = OwnControlGroup();
    if (!group)
        return figures;
    for (std::string path = *group;;) {
        const std::string folder = "/sys/fs/cgroup" + (path == "/" ? std::string() : path) + "/";
        const std::optional<std::uint64_t> limit = ReadFigure(folder + "memory.max", "");
        const std::optional<std::uint64_t> current = ReadFigure(folder + "memory.current", "");
        if (limit && current) {
            const std::uint64_t cache = ReadFigure(folder + "memory.stat", "inactive_file").value_or(0);
            const std::uint64_t used = *current - std::min(cache, *current);
            figures.available = Smaller(figures.available, *limit > used ? *limit - used : 0);
            figures.total = Smaller(figures.total, *limit);
        }
        if (path == "/")
            break;
        const std::size_t slash = path.find_last_of('/');
        path = slash == 0 ? "/" : path.substr(0, slash);
    }
    return figures;
}

}  // namespace

MemoryFigures SystemMemory()
{
    const std::uint64_t fixed = overridden.load(std::memory_order_relaxed);
    if (fixed != kNoOverride)
        return {fixed, std::nullopt};
    const MemoryFigures group = ControlGroupFigures();
    return {Smaller(ReadFigure("/proc/meminfo", "MemAvailable:", 1024), group.available),
            Smaller(ReadFigure("/proc/meminfo", "MemTotal:", 1024), group.total)};
}

std::optional<std::uint64_t> AvailableMemory()
{
    return SystemMemory().available;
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

void SetMemoryFilesRoot(std::string root)
{
    filesRoot = std::move(root);
}
