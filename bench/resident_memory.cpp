#include "resident_memory.h"

#include <cstdio>

namespace {

// One "Name: value kB" line of /proc/self/status; format names the line.
long StatusKiB(const char* format)
{
    long kib = -1;
    if (std::FILE* status = std::fopen("/proc/self/status", "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, status))
            std::sscanf(line, format, &kib);
        std::fclose(status);
    }
    return kib;
}

}  // namespace

long ResidentKiB()
{
    return StatusKiB("VmRSS: %ld kB");
}

long PeakResidentKiB()
{
    return StatusKiB("VmHWM: %ld kB");
}
