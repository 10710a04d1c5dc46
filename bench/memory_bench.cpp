// Peak resident memory of showing a 50 MP picture (ShowPicture and the first
// paint), against its floor: both copies of the file's bytes that a display holds
// at once, plus the bitmap at 3 bytes a pixel, rows padded to 4 bytes. Each display
// runs in a fresh process of its own (this program again, with a hidden flag), so
// the peak is that display's alone; the same child times that first display.
#include "bench_registry.h"
#include "jpeg_generator.h"
#include "scratch_folder.h"
#include "limit_decoder.h"
#include "timing.h"
#include "viewer_display.h"

#include "app/main_window.h"
#include "platform/failures.h"
#include "platform/picture/graphic.h"
#include "platform/decoding/pixel_format.h"
#include "platform/controls/t_image.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

constexpr const char* kChildFlag = "--display-in-child";
constexpr double kAllowanceMiB = 64;

// A field keeps -1 when its line could not be read.
struct ProcessMemory {
    long residentKiB = -1;
    long peakKiB = -1;
};

ProcessMemory ReadProcessMemory()
{
    ProcessMemory memory;
    if (std::FILE* status = std::fopen("/proc/self/status", "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, status)) {
            // A format whose leading text does not match leaves its field untouched, so both can
            // be tried on every line.
            std::sscanf(line, "VmRSS: %ld kB", &memory.residentKiB);
            std::sscanf(line, "VmHWM: %ld kB", &memory.peakKiB);
        }
        std::fclose(status);
    }
    return memory;
}

// Sets the peak (VmHWM) back to what is resident now.
bool ResetPeak()
{
    std::FILE* clear = std::fopen("/proc/self/clear_refs", "w");
    if (!clear)
        return false;
    const bool written = std::fputs("5", clear) >= 0;
    // The write is buffered, so a refusal by the kernel may show only when fclose flushes it.
    // fclose comes first in the test so that the file is closed in either case.
    return std::fclose(clear) == 0 && written;
}

// A file that cannot be opened gives an empty vector, not an error.
std::vector<unsigned char> FileContents(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// ---- the child: one display in a fresh process ----------------------------------

int DisplayInChild(const std::string& path)
{
    DecidePixelFormatFromScreen();
    TfrmMain window;
    // Points at a local object, so each way out of this function sets it back to null before the
    // window is destroyed.
    frmMain = &window;
    ShowAndExpose(window);
    // The window is already shown here, so its own memory belongs to the baseline and not to the
    // picture's figure. The reset must come before the reading, which then holds the new peak.
    const bool reset = ResetPeak();
    const ProcessMemory before = ReadProcessMemory();
    double displayMs = 0;
    try {
        displayMs = DisplayAndWait(window, path).completeMs;
    } catch (const Exception& failure) {
        std::fprintf(stderr, "memory: %s\n", failure.message().c_str());
        frmMain = nullptr;
        return 1;
    }
    const ProcessMemory after = ReadProcessMemory();

    // The limit for the same picture, in the same process, after the peak is read.
    // The pictures here are in colour.
    const TGraphic* shown = window.Image1->Picture().Graphic();
    LimitDecoder limit(LimitDecoder::OutputBytes(shown->Width(), shown->Height(), false));
    const std::vector<unsigned char> bytes = FileContents(path);
    bool decoded = false;
    // Only the decode is timed: the output buffer is already allocated and touched, and the file's
    // bytes are already in memory.
    const double limitMs = MillisecondsOf([&] { decoded = limit.Decode(bytes, false); });
    frmMain = nullptr;
    // The fields and their order must match the sscanf in RunChild. The leading word lets the
    // parent find this line among anything else written to standard output.
    std::printf("result %d %ld %ld %ld %ld %.2f %.2f %d\n", reset ? 1 : 0, before.residentKiB, before.peakKiB,
                after.residentKiB, after.peakKiB, displayMs, limitMs, decoded ? 1 : 0);
    return 0;
}

// ---- the parent ------------------------------------------------------------------

struct ChildFigures {
    int peakReset = 0;
    ProcessMemory before, after;
    double displayMs = 0, limitMs = 0;
    int limitDecoded = 0;
};

// Starts this program again for one display, collects its standard output through a pipe and
// parses the result line. False if the child could not start, exited with an error or printed no
// complete result.
bool RunChild(const std::string& path, ChildFigures& figures)
{
    int out[2];
    if (pipe(out) != 0)
        return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The write end becomes the child's standard output first; only then are the two original
    // descriptors closed, as the copy no longer needs them.
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addclose(&actions, out[1]);
    char self[] = "/proc/self/exe";
    char name[] = "orlavo_bench";
    char benchmark[] = "memory";
    std::string flag = kChildFlag;
    std::string file = path;
    // The benchmark name selects RunMemory, which then finds the flag in its argv[1] and the path
    // in argv[2]. The strings are writable arrays because argv takes char*, not const char*.
    char* argv[] = {name, benchmark, flag.data(), file.data(), nullptr};
    pid_t child = 0;
    const int spawned = posix_spawn(&child, self, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent's own write end must be closed before reading, or the loop below would never see
    // the end of the output.
    close(out[1]);
    std::string output;
    char buffer[4096];
    // Reads to the end before waiting: a child blocked on a full pipe would never exit. After a
    // failed spawn no writer is left, so the loop ends at once and both descriptors are still
    // closed.
    for (ssize_t got; (got = read(out[0], buffer, sizeof buffer)) > 0;)
        output.append(buffer, static_cast<std::size_t>(got));
    close(out[0]);
    if (spawned != 0)
        return false;
    int status = 0;
    waitpid(child, &status, 0);
    const std::size_t at = output.find("result ");
    // All eight fields must parse; a truncated line counts as a failed child.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 && at != std::string::npos
        && std::sscanf(output.c_str() + at, "result %d %ld %ld %ld %ld %lf %lf %d", &figures.peakReset,
                       &figures.before.residentKiB, &figures.before.peakKiB, &figures.after.residentKiB,
                       &figures.after.peakKiB, &figures.displayMs, &figures.limitMs, &figures.limitDecoded)
               == 8;
}

double MiB(double bytes)
{
    return bytes / 1048576.0;
}

// With `target`, the peak is held to the floor plus the allowance; otherwise it is
// shown for information.
bool Report(const char* label, const GeneratedJpeg& recipe, std::size_t fileBytes, const ChildFigures& f, bool target)
{
    const double bitmap = double(LimitDecoder::OutputBytes(recipe.width, recipe.height, false));
    // For 8688 x 5792, a row is 26,064 bytes, already a multiple of 4, and the bitmap 150,962,688
    // bytes or 143.97 MiB. A file of 20 MiB would put the floor at 183.97 MiB.
    const double floor = 2.0 * double(fileBytes) + bitmap;
    // Without the reset, the peak before the display is the baseline to subtract.
    const double baseline = (f.peakReset ? f.before.residentKiB : f.before.peakKiB) * 1024.0;
    const double peak = f.after.peakKiB * 1024.0 - baseline;
    const double resident = (f.after.residentKiB - f.before.residentKiB) * 1024.0;
    // With that floor of 183.97 MiB, a peak of up to 247.97 MiB above the baseline passes.
    const bool met = MiB(peak) <= MiB(floor) + kAllowanceMiB;
    std::printf("%s (%d x %d): file %.2f MiB, bitmap %.2f MiB; floor 2 x file + bitmap = %.2f MiB\n", label,
                recipe.width, recipe.height, MiB(fileBytes), MiB(bitmap), MiB(floor));
    std::printf("  process resident before the display %.1f MiB (peak %s)\n", f.before.residentKiB / 1024.0,
                f.peakReset ? "reset through /proc/self/clear_refs" : "not resettable: the peak so far subtracted");
    std::printf("  peak during the display  %8.2f MiB above it = floor %+.2f MiB", MiB(peak), MiB(peak - floor));
    if (target)
        std::printf(" (target: at most floor + %.0f): %s\n", kAllowanceMiB, met ? "met" : "NOT met");
    else
        std::printf(" (no target: decoding a progressive picture holds libjpeg's coefficients of the whole "
                    "picture, 3 bytes a pixel at 4:2:0)\n");
    std::printf("  resident after the display %6.2f MiB above it (file + bitmap = %.2f MiB)\n", MiB(resident),
                MiB(double(fileBytes) + bitmap));
    std::printf("  first display in a fresh process %.1f ms; the limit (libjpeg-turbo, touched buffer) %.1f ms: "
                "%.3f x\n",
                f.displayMs, f.limitMs, f.displayMs / f.limitMs);
    std::fflush(stdout);
    // A case without a target can still fail, when the limit decode did not succeed and its time
    // is therefore no yardstick.
    return (met || !target) && f.limitDecoded;
}

int RunMemory(int argc, char** argv)
{
    // The same entry point serves both processes. The child must branch off before the loop below,
    // or it would make pictures and start children of its own.
    if (argc >= 3 && !std::strcmp(argv[1], kChildFlag))
        return DisplayInChild(argv[2]);

    struct Case {
        const char* label;
        GeneratedJpeg recipe;
        bool target;
    };
    // The recipes give width, height, progressive and grayscale; quality keeps its default of 90.
    const Case cases[] = {{"50 MP baseline", {8688, 5792, false, false}, true},
                          {"50 MP progressive", {8688, 5792, true, false}, false}};
    ScratchFolder folder;
    if (!folder.IsValid())
        return 1;
    std::printf("load before: %s\n", LoadAverage().c_str());
    int status = 0;
    for (const Case& c : cases) {
        const std::string path = folder.FilePath(std::string(c.recipe.progressive ? "progressive" : "baseline") + ".jpg");
        // These bytes stay in the parent, so neither they nor the work of making the picture weigh
        // on the child's peak.
        const std::vector<unsigned char> bytes = MakePhotoJpeg(c.recipe);
        ChildFigures figures;
        if (!WriteBytes(path, bytes) || !RunChild(path, figures)) {
            std::fprintf(stderr, "memory: the display in a child process failed\n");
            status = 1;
            // A failed child has no figures to report, but the next case still runs and the exit
            // status stays 1.
            continue;
        }
        if (!Report(c.label, c.recipe, bytes.size(), figures, c.target))
            status = 1;
    }
    std::printf("load after: %s\n", LoadAverage().c_str());
    return status;
}

const BenchmarkRegistration registration(
    "memory", "peak resident memory of showing a 50 MP picture vs its floor, in a fresh process", RunMemory);

}  // namespace
