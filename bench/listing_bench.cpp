// What the open command does after the display (list the folder in name order, find
// the opened file, build the counter text), against a bare readdir loop over the same
// folder. The listing alone must stay within 1.5 times the bare loop at 100,000 names.
#include "bench_registry.h"

#include "browse/core/browse_rules.h"
#include "browse/core/folder_listing.h"
#include "browse/core/picture_list.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <string>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kRounds = 9;
constexpr double kListingLimit = 1.5;  // listing / bare readdir loop, at 100,000 names

// A temporary folder of `entries` entries, mostly JPEG names: every 25th name is
// something else, every 1000th is a link to a picture, and one is a subfolder.
class BenchFolder {
public:
    // Failure leaves path_ empty, whether no folder could be made or filling it stopped half-way
    // and remove() cleared it; isValid() tests just that.
    explicit BenchFolder(int entries)
    {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/orlavo-bench-XXXXXX";
        if (!mkdtemp(pattern.data()))
            return;
        // Set only once the folder exists, so that remove() has nothing to delete before then. The
        // trailing slash lets names be appended directly.
        path_ = pattern + "/";
        char name[64];
        for (int i = 0; i < entries; ++i) {
            bool made;
            // The subfolder takes the index just after the middle, because runSize opens the
            // picture numbered entries / 2: with 10,000 entries, 5000 is a picture and 5001 the
            // subfolder.
            if (i == entries / 2 + 1) {
                made = mkdir((path_ + "thumbs").c_str(), 0755) == 0;
            } else if (i % 1000 == 999) {
                std::snprintf(name, sizeof name, "link_%06d.jpg", i);
                // The target is relative, so it resolves inside this folder, to the regular file
                // made at index 1.
                made = symlink("IMG_000001.jpg", (path_ + name).c_str()) == 0;
            } else {
                static const char* const others[] = {"DSC_%06d.png", "notes_%06d.txt", "IMG_%06d.jpeg",
                                                     "IMG_%06d.jpg.bak"};
                // Index 24 becomes a .png, 49 a .txt, 74 a .jpeg and 99 a .jpg.bak, then the cycle
                // repeats. Index 999 would be another .jpg.bak, but the link test above takes it
                // first. The upper-case .JPG names make the filters prove that they ignore case.
                const char* format = i % 25 == 24 ? others[(i / 25) % 4] : i % 7 == 0 ? "IMG_%06d.JPG" : "IMG_%06d.jpg";
                std::snprintf(name, sizeof name, format, i);
                const int fd = open((path_ + name).c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
                made = fd >= 0 && close(fd) == 0;
            }
            if (!made) {
                std::fprintf(stderr, "listing: cannot fill %s\n", path_.c_str());
                remove();
                return;
            }
        }
    }
    ~BenchFolder() { remove(); }
    BenchFolder(const BenchFolder&) = delete;
    BenchFolder& operator=(const BenchFolder&) = delete;

    bool isValid() const { return !path_.empty(); }
    const std::string& path() const { return path_; }

private:
    // FTW_DEPTH visits contents before their folder, which ::remove needs since it deletes only
    // empty folders; FTW_PHYS passes links themselves instead of following them.
    static int removeOne(const char* path, const struct stat*, int, FTW*) { return ::remove(path); }
    void remove()
    {
        if (!path_.empty())
            nftw(path_.c_str(), removeOne, 16, FTW_DEPTH | FTW_PHYS);
        path_.clear();
    }
    std::string path_;
};

struct Outcome {
    size_t entries = 0;
    std::string counter;  // A's counter text; empty for B
};

// Runs the three steps on a fresh list each time, so no round profits from the previous one's
// listing.
Outcome openCommandTail(const std::string& folder, const std::string& opened)
{
    TStringList list;
    ListFolderPictures(folder, list);
    int32_t position = 0;
    FindPosition(list, opened, position);
    return {static_cast<size_t>(list.Count()), CounterText(position, list.Count())};
}

Outcome listingOnly(const std::string& folder)
{
    TStringList list;
    ListFolderPictures(folder, list);
    return {static_cast<size_t>(list.Count()), {}};
}

Outcome plainReaddir(const std::string& folder)
{
    std::vector<std::string> names;
    if (DIR* dir = opendir(folder.c_str())) {
        while (const dirent* entry = readdir(dir)) {
            const size_t length = std::strlen(entry->d_name);
            // The entry type comes with readdir, so no stat call is needed, and links and the
            // subfolder drop out. The length test keeps the suffix pointer inside the name. Of
            // 10,000 entries, 400 have other names or are links and one is the subfolder, which
            // leaves 9,599 paths.
            if (entry->d_type == DT_REG && length >= 4 && strcasecmp(entry->d_name + length - 4, ".jpg") == 0)
                names.push_back(folder + entry->d_name);
        }
        closedir(dir);
    }
    return {names.size(), {}};
}

// The lists built inside work are destroyed before it returns, so freeing them is part of the time
// for A, B and C alike.
template <typename Work>
double millisecondsOf(Work work, Outcome& outcome)
{
    const auto start = std::chrono::steady_clock::now();
    outcome = work();
    const auto stop = std::chrono::steady_clock::now();
    return std::chrono::duration<double, std::milli>(stop - start).count();
}

struct Spread {
    double median, min, max;
};

Spread spreadOf(std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    // With kRounds at 9, the median is element 4 of the sorted times, a measured value and not an
    // average. The times must not be empty.
    return {times[times.size() / 2], times.front(), times.back()};
}

bool runSize(int entries)
{
    BenchFolder folder(entries);
    if (!folder.isValid())
        return false;
    char name[32];
    std::snprintf(name, sizeof name, "IMG_%06d.jpg", entries / 2);
    const std::string opened = folder.path() + name;
    const auto a = [&] { return openCommandTail(folder.path(), opened); };
    const auto b = [&] { return plainReaddir(folder.path()); };
    const auto c = [&] { return listingOnly(folder.path()); };

    Outcome outA, outB, outC;
    millisecondsOf(a, outA);  // warm the directory cache for all
    millisecondsOf(b, outB);
    millisecondsOf(c, outC);
    std::vector<double> timesA, timesB, timesC;
    // One run of each per round, so that a change in the machine's load falls on all three and not
    // on one series.
    for (int round = 0; round < kRounds; ++round) {
        timesA.push_back(millisecondsOf(a, outA));
        timesB.push_back(millisecondsOf(b, outB));
        timesC.push_back(millisecondsOf(c, outC));
    }
    const Spread sa = spreadOf(timesA);
    const Spread sb = spreadOf(timesB);
    const Spread sc = spreadOf(timesC);
    std::printf("%7d entries: A (list + find + counter \"%s\"): %zu paths, median %.2f ms [%.2f .. %.2f]\n",
                entries, outA.counter.c_str(), outA.entries, sa.median, sa.min, sa.max);
    std::printf("%7d entries: B (readdir + filter): %zu paths, median %.2f ms [%.2f .. %.2f]\n", entries,
                outB.entries, sb.median, sb.min, sb.max);
    std::printf("%7d entries: C (listing in name order): %zu paths, median %.2f ms [%.2f .. %.2f]\n", entries,
                outC.entries, sc.median, sc.min, sc.max);
    const double listingRatio = sc.median / sb.median;
    std::printf("%7d entries: A/B = %.3f, C/B = %.3f (limit %.1f at 100000; %d interleaved rounds)\n", entries,
                sa.median / sb.median, listingRatio, kListingLimit, kRounds);
    std::fflush(stdout);
    // rfind from position 0 tests only the start of the text, so "0 / 9599" counts as not found
    // while "10 / 9599" passes.
    const bool found = outA.counter.rfind("0 / ", 0) != 0;
    // The smaller size is held only to finding the opened file; its ratio is printed but not
    // judged.
    return found && (entries < 100000 || listingRatio <= kListingLimit);
}

int runListing(int, char**)
{
    bool ok = true;
    // runSize stands left of && so that the second size still runs and prints after the first has
    // failed.
    for (const int entries : {10000, 100000})
        ok = runSize(entries) && ok;
    return ok ? 0 : 1;
}

const BenchmarkRegistration registration(
    "listing", "open's folder listing, position search and counter text vs a bare readdir loop", runListing);

}  // namespace
