/*
 * Runs the registered benchmarks from one shared list, which registration objects fill during
 * static initialisation, before main starts.
 */
#include "bench_registry.h"

#include <QApplication>
#include <cstdio>
#include <cstring>

std::vector<Benchmark>& Benchmarks()
{
    // A local static is built on first use, so registrations work whichever file is initialised
    // first.
    static std::vector<Benchmark> all;
    return all;
}

int main(int argc, char** argv)
{
    // The display benchmarks paint widgets: no screen needed.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc > 1 && (!std::strcmp(argv[1], "--help") || !std::strcmp(argv[1], "-h"))) {
        std::printf("usage: orlavo_bench [NAME]\n");
        for (const Benchmark& b : Benchmarks())
            std::printf("  %-10s %s\n", b.name.c_str(), b.summary.c_str());
        return 0;
    }
    int status = 0;
    for (const Benchmark& b : Benchmarks()) {
        if (argc > 1 && b.name != argv[1])
            continue;
        std::printf("== %s: %s\n", b.name.c_str(), b.summary.c_str());
        std::fflush(stdout);
        // Exit codes are OR-ed, so one failure shows while the rest still run. A named benchmark
        // gets its own name as argv[0].
        status |= b.run(argc > 1 ? argc - 1 : 0, argc > 1 ? argv + 1 : argv);
    }
    return status;
}
