#include "platform/files/available_memory.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <string_view>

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

// The numbers the "<key> <number>" lines of the file give for the keys (a key
// empty: the file's first word), times unit; one pass over the file.
template <std::size_t N>
std::array<std::optional<std::uint64_t>, N> ReadFigures(const std::string& path, const std::array<const char*, N>& keys,
                                                        std::uint64_t unit = 1)
{
    std::array<std::optional<std::uint64_t>, N> figures;
    std::FILE* file = std::fopen((filesRoot + path).c_str(), "re");
    if (!file)
        return figures;
    std::size_t found = 0;
    char line[256];
    while (found < N && std::fgets(line, sizeof line, file)) {
        for (std::size_t i = 0; i < N; ++i) {
            const std::size_t keyLength = std::strlen(keys[i]);
            if (figures[i] || std::strncmp(line, keys[i], keyLength) != 0)
                continue;
            std::uint64_t value = 0;
            if (std::sscanf(line + keyLength, " %" SCNu64, &value) == 1)
                figures[i] = value * unit;  // else "max": no limit
            ++found;
            break;
        }
    }
    std::fclose(file);
    return figures;
}

std::optional<std::uint64_t> ReadFigure(const std::string& path, const char* key)
{
    return ReadFigures(path, std::array{key})[0];
}

// Where a hierarchy keeps its groups and what its memory files are called: the
// unified one (cgroup v2), and the memory controller's own (v1, also on hosts
// that mount both).
struct Hierarchy {
    std::string_view controller;  // as /proc/self/cgroup names it; empty for the unified one
    const char* folder;
    const char* limit;
    const char* used;
    const char* inactiveCache;  // memory.stat's key, counted for the group and below
};
constexpr Hierarchy kUnified{"", "/sys/fs/cgroup", "memory.max", "memory.current", "inactive_file"};
constexpr Hierarchy kMemoryController{"memory", "/sys/fs/cgroup/memory", "memory.limit_in_bytes", "memory.usage_in_bytes",
                                      "total_inactive_file"};
// The v1 controller writes "no limit" as the largest page count in bytes; v2
// writes "max", read as no figure.
constexpr std::uint64_t kNoLimitAbove = std::uint64_t(1) << 62;

// Whether a /proc/self/cgroup line ("<id>:<controllers>:<path>") is the group of
// the hierarchy: the unified one's controllers are empty, v1 names "memory".
bool IsGroupLineOf(const Hierarchy& hierarchy, std::string_view controllers)
{
    if (hierarchy.controller.empty())
        return controllers.empty();
    for (std::size_t start = 0; start <= controllers.size();) {
        const std::size_t end = std::min(controllers.find(',', start), controllers.size());
        if (controllers.substr(start, end - start) == hierarchy.controller)
            return true;
        start = end + 1;
    }
    return false;
}

// The program's group in each hierarchy ("/" for its root), none without one; one
// pass over /proc/self/cgroup.
template <std::size_t N>
std::array<std::optional<std::string>, N> OwnControlGroups(const std::array<const Hierarchy*, N>& hierarchies)
{
    std::array<std::optional<std::string>, N> groups;
    std::FILE* file = std::fopen((filesRoot + "/proc/self/cgroup").c_str(), "re");
    if (!file)
        return groups;
    char line[4096];
    while (std::fgets(line, sizeof line, file)) {
        const std::string_view text(line, std::strcspn(line, "\n"));
        const std::size_t first = text.find(':');
        const std::size_t second = first == text.npos ? text.npos : text.find(':', first + 1);
        if (second == text.npos)
            continue;
        const std::string_view path = text.substr(second + 1);
        for (std::size_t i = 0; i < N; ++i)
            if (!groups[i] && !path.empty() && path.front() == '/'
                && IsGroupLineOf(*hierarchies[i], text.substr(first + 1, second - first - 1)))
                groups[i] = std::string(path);
    }
    std::fclose(file);
    return groups;
}

// What each group from the program's up to the root may still take under its limit
// (the smallest), and the smallest limit. A group counts its page cache as used; the
// inactive part of it is given back before the limit is enforced, so it counts as
// room. No limit at a level ("max", or v1's largest count) leaves it out; a group
// namespace shows its own group as the root, so the root's files are read too
// where they exist.
MemoryFigures ControlGroupFigures(const Hierarchy& hierarchy, const std::optional<std::string>& group)
{
    MemoryFigures figures;
    if (!group)
        return figures;
    for (std::string path = *group;;) {
        const std::string folder = hierarchy.folder + (path == "/" ? std::string() : path) + "/";
        const std::uint64_t limit = ReadFigure(folder + hierarchy.limit, "").value_or(kNoLimitAbove);
        // Read only under a limit: these files cost the kernel a walk of the group.
        const std::optional<std::uint64_t> current
            = limit < kNoLimitAbove ? ReadFigure(folder + hierarchy.used, "") : std::nullopt;
        if (current) {
            const std::uint64_t cache = ReadFigure(folder + "memory.stat", hierarchy.inactiveCache).value_or(0);
            const std::uint64_t used = *current - std::min(cache, *current);
            figures.available = Smaller(figures.available, limit > used ? limit - used : 0);
            figures.total = Smaller(figures.total, limit);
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
    const auto [unifiedGroup, controllerGroup] = OwnControlGroups(std::array{&kUnified, &kMemoryController});
    const MemoryFigures unified = ControlGroupFigures(kUnified, unifiedGroup);
    const MemoryFigures controller = ControlGroupFigures(kMemoryController, controllerGroup);
    const auto [available, total] = ReadFigures("/proc/meminfo", std::array{"MemAvailable:", "MemTotal:"}, 1024);
    return {Smaller(available, Smaller(unified.available, controller.available)),
            Smaller(total, Smaller(unified.total, controller.total))};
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
