#pragma once
// Timing, the summary of repeated measurements, and the state of the machine to
// print beside them.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <time.h>
#include <vector>

inline double MillisecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

template <typename Work>
double MillisecondsOf(Work&& work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return MillisecondsSince(start);
}

// Wall-clock time and the calling thread's CPU time (user and system), in ms. On a
// shared machine the CPU time leaves out the time spent waiting for a core.
struct Elapsed {
    double wall = 0;
    double cpu = 0;
};

inline double ThreadCpuMilliseconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

template <typename Work>
Elapsed ElapsedOf(Work&& work)
{
    const double cpuStart = ThreadCpuMilliseconds();
    const double wall = MillisecondsOf(work);
    return {wall, ThreadCpuMilliseconds() - cpuStart};
}

struct Spread {
    double median = 0, min = 0, max = 0;
};

inline Spread SpreadOf(std::vector<double> times)
{
    if (times.empty())
        return {};
    std::sort(times.begin(), times.end());
    const std::size_t n = times.size();
    const double median = n % 2 ? times[n / 2] : (times[n / 2 - 1] + times[n / 2]) / 2;
    return {median, times.front(), times.back()};
}

// The value of a "--rounds N" option among a benchmark's arguments, at least 1.
inline int RoundsOption(int argc, char** argv, int fallback)
{
    for (int i = 1; i + 1 < argc; ++i)
        if (!std::strcmp(argv[i], "--rounds"))
            return std::max(1, std::atoi(argv[i + 1]));
    return fallback;
}

// The first line of a small text file (a /proc or /sys entry), "?" when unreadable.
inline std::string FirstLineOf(const char* path)
{
    std::string text = "?";
    if (std::FILE* file = std::fopen(path, "r")) {
        char line[256] = {};
        if (std::fgets(line, sizeof line, file)) {
            text = line;
            text.erase(text.find_last_not_of(" \n") + 1);
        }
        std::fclose(file);
    }
    return text;
}

// The machine's load averages, to print beside figures taken on a shared machine.
inline std::string LoadAverage()
{
    return FirstLineOf("/proc/loadavg");
}
