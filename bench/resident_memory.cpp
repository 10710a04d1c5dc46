#include "resident_memory.h"

#include <cstdio>

long ResidentKiB()
{
    long kib = -1;
    if (std::FILE* status = std::fopen("/proc/self/status", "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, status))
            std::sscanf(line, "VmRSS: %ld kB", &kib);
        std::fclose(status);
    }
    return kib;
}
