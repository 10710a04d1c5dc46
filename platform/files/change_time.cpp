/*
 * Puts file stamps and the real-time clock on one scale of integer nanoseconds, so that they
 * compare directly.
 */
#include "platform/files/change_time.h"

#include <sys/stat.h>

#include <algorithm>
#include <ctime>

namespace {

constexpr std::int64_t kNanoseconds = 1'000'000'000;
// Past the coarsest stamps of local file systems (FAT's two seconds).
constexpr std::int64_t kStampSlack = 2 * kNanoseconds;

std::int64_t NanosecondsOf(const timespec& time)
{
    // Widened before multiplying, so the product is 64-bit whatever the width of time_t.
    return std::int64_t(time.tv_sec) * kNanoseconds + time.tv_nsec;
}

}  // namespace

std::optional<std::int64_t> ChangeTimeOf(const std::string& path)
{
    struct stat info {};
    if (stat(path.empty() ? "." : path.c_str(), &info) != 0)
        return std::nullopt;
    // Setting a modification time back still advances ctime, so the larger one shows it.
    return std::max(NanosecondsOf(info.st_mtim), NanosecondsOf(info.st_ctim));
}

std::int64_t SurelyBeforeNow()
{
    timespec now {};
    clock_gettime(CLOCK_REALTIME, &now);
    return NanosecondsOf(now) - kStampSlack;
}
