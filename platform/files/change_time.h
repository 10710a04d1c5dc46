#pragma once
// When a file or folder last changed, as the file system stamps it, to tell
// whether it may have changed between two moments without being watched.
#include <cstdint>
#include <optional>
#include <string>

// The later of the contents' and the entry's change time, in nanoseconds of the
// real-time clock; none when the path cannot be reached.
std::optional<std::int64_t> ChangeTimeOf(const std::string& path);

// A moment before which changes are surely stamped earlier than now: the file
// system stamps with a coarse clock (a tick of some milliseconds, whole seconds
// on some), so a change made just after a reading may carry the time it read.
std::int64_t SurelyBeforeNow();
