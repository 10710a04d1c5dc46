// Writes the tests' generated ICC profiles into the folder named on the command line:
// seeds for fuzz_colour_profile beside the system's profiles. One more is as heavy as
// a usable profile gets: a CMYK table as fine as fits under the size cap, the slowest
// to read and to build a conversion from, so the fuzzer's time bound is measured on it.
#include "tests/support/icc_fixtures.h"

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace {

// 28^4 grid points of three 16-bit outputs: 3.7 MB, just under ColourProfile::kMaxBytes.
constexpr int kLargestCmykGrid = 28;

icc_fixtures::Bytes LargestCmykTable()
{
    return icc_fixtures::TableProfile("CMYK table, finest grid", cmsSigCmykData, cmsSigOutputClass, 4,
                                      kLargestCmykGrid, [](const double* cmyk, cmsCIELab& lab) {
                                          lab.L = 100 * (1 - cmyk[3]) * (1 - 0.3 * cmyk[0] - 0.5 * cmyk[1]);
                                          lab.a = 80 * (cmyk[1] - cmyk[0]);
                                          lab.b = 80 * (cmyk[2] - 0.5 * cmyk[1]);
                                      });
}

bool Write(const std::string& path, const icc_fixtures::Bytes& bytes)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && written;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];
    const std::vector<std::pair<const char*, icc_fixtures::Bytes>> seeds{
        {"prophoto", icc_fixtures::ProPhoto()},
        {"display-p3", icc_fixtures::DisplayP3()},
        {"swapped-red-green", icc_fixtures::SwappedRedGreen()},
        {"rgb-table", icc_fixtures::RgbTable()},
        {"cmyk-table", icc_fixtures::CmykTable()},
        {"gray-22", icc_fixtures::Gray22()},
        {"cmyk-table-largest", LargestCmykTable()},
    };
    for (const auto& [name, bytes] : seeds) {
        if (bytes.empty() || !Write(folder + "/" + name + ".icc", bytes)) {
            std::fprintf(stderr, "%s: could not make or write %s\n", argv[0], name);
            return 1;
        }
    }
    return 0;
}
