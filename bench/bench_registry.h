#pragma once
// Each benchmark file registers itself by name; `orlavo_bench NAME...` runs the named
// ones and `orlavo_bench` alone runs all of them.
#include <functional>
#include <string>
#include <vector>

struct Benchmark {
    std::string name;
    std::string summary;
    std::function<int(int argc, char** argv)> run;  // returns a process exit code
};

std::vector<Benchmark>& Benchmarks();

struct BenchmarkRegistration {
    BenchmarkRegistration(std::string name, std::string summary, std::function<int(int, char**)> run)
    {
        Benchmarks().push_back({std::move(name), std::move(summary), std::move(run)});
    }
};
