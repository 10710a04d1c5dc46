// Files of a few hundred bytes declaring pictures of up to 65500 x 65500, of every
// kind and with every ending of their data: each is shown in a process of its own,
// and the system's figures for that process are reported. Target: at most 1 GiB
// resident at the peak and at most 2 s of processor time each.
#include "bench_registry.h"
#include "jpeg_generator.h"
#include "scratch_folder.h"

#include "platform/controls/t_image.h"
#include "platform/failures.h"
#include "platform/files/available_memory.h"
#include "platform/decoding/pixel_format.h"
#include "platform/picture/jpeg_image.h"

#include <QCoreApplication>
#include <QImage>

#include <chrono>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <jpeglib.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

// Builds small JPEGs whose headers claim huge sides and measures what it costs to show each one. A
// 64 x 48 picture is re-coded by libjpeg, its header is patched to the claimed side, and its scan
// data is cut short and given one of three endings. The file is then passed to a fresh process of
// this same program, which loads and draws it in the picture control and answers with its exit
// code. The parent waits for that process, reads its peak memory and processor time, and prints a
// row, counting those over target.
extern char** environ;

namespace {

using Bytes = std::vector<unsigned char>;

constexpr double kTargetSeconds = 2;
// Compared in MiB: 1048576 / 1024 = 1024.
constexpr long kTargetKiB = 1024 * 1024;

// The kinds table fills these fields by position, so their order matters. With acBands above 0 the
// custom scan script is used and `progressive` is not looked at.
struct Recoding {
    bool arithmetic = false;
    unsigned int restartInterval = 0;
    bool progressive = false;
    int acBands = 0;  // progressive with one DC scan and this many AC scans a component
};

// libjpeg re-codes the coefficients: the same picture, another coding.
Bytes Recoded(const Bytes& data, const Recoding& recoding)
{
    // The manager must stay the first member: libjpeg hands back only a pointer to it, and the
    // handler casts that to the whole Trap to reach the jump buffer.
    struct Trap {
        jpeg_error_mgr manager;
        std::jmp_buf jump;
    };
    // Zeroed so that the error path can destroy both even when creating the first one fails:
    // jpeg_destroy skips an object with no memory manager.
    jpeg_decompress_struct in{};
    jpeg_compress_struct out{};
    Trap trap;
    in.err = out.err = jpeg_std_error(&trap.manager);
    // libjpeg's own error_exit ends the process; this one jumps back to the setjmp below, and the
    // caller gets an empty result.
    trap.manager.error_exit = [](j_common_ptr info) { std::longjmp(reinterpret_cast<Trap*>(info->err)->jump, 1); };
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    std::vector<jpeg_scan_info> script;
    if (setjmp(trap.jump)) {
        jpeg_destroy_decompress(&in);
        jpeg_destroy_compress(&out);
        std::free(buffer);
        return {};
    }
    jpeg_create_decompress(&in);
    jpeg_create_compress(&out);
    jpeg_mem_src(&in, data.data(), static_cast<unsigned long>(data.size()));
    jpeg_read_header(&in, TRUE);
    jvirt_barray_ptr* coefficients = jpeg_read_coefficients(&in);
    jpeg_mem_dest(&out, &buffer, &size);
    // Sets the output's defaults as well as copying the picture's parameters, so the coding
    // choices below have to come after it.
    jpeg_copy_critical_parameters(&in, &out);
    out.arith_code = recoding.arithmetic ? TRUE : FALSE;
    out.restart_interval = recoding.restartInterval;
    if (recoding.acBands > 0) {
        jpeg_scan_info dc{out.num_components, {0, 1, 2, 3}, 0, 0, 0, 0};
        script.push_back(dc);
        // AC scans of a progressive file may hold just one component, hence a set of bands for
        // each. The bands split coefficients 1 to 63 without gap or overlap: with 33 bands the
        // first is 1..1, the second 2..3, the last 62..63. More than 63 bands would leave some
        // empty. Three components give 1 + 3 * 33 = 100 scans.
        for (int component = 0; component < out.num_components; ++component)
            for (int band = 0; band < recoding.acBands; ++band)
                script.push_back({1, {component, 0, 0, 0}, 1 + band * 63 / recoding.acBands,
                                  (band + 1) * 63 / recoding.acBands, 0, 0});
        // libjpeg keeps this pointer, so the script must outlive the compression and not grow
        // after this.
        out.scan_info = script.data();
        out.num_scans = static_cast<int>(script.size());
    } else if (recoding.progressive) {
        jpeg_simple_progression(&out);
    }
    jpeg_write_coefficients(&out, coefficients);
    // The coefficient arrays belong to `in` and are read while the output is written, so `in` is
    // finished and destroyed only afterwards.
    jpeg_finish_compress(&out);
    jpeg_finish_decompress(&in);
    jpeg_destroy_compress(&out);
    jpeg_destroy_decompress(&in);
    Bytes result(buffer, buffer + size);
    std::free(buffer);
    return result;
}

// Offset of the 0xFF of the frame header's marker, or 0 when there is none. C4 (Huffman tables)
// and C8 (reserved) lie in the range but start no frame. The search begins after the two-byte
// start marker, and the bound keeps the component count at offset 9 readable.
std::size_t FrameHeader(const Bytes& data)
{
    for (std::size_t at = 2; at + 9 < data.size(); ++at)
        if (data[at] == 0xFF && data[at + 1] >= 0xC0 && data[at + 1] <= 0xCB && data[at + 1] != 0xC4
            && data[at + 1] != 0xC8)
            return at;
    return 0;
}

// Overwrites height (offset 5) and width (offset 7), high byte first: 40000 becomes 9C 40. The
// coded data stays as it was, so it covers only a sliver of the claimed picture. For 4:4:4 every
// component's sampling byte becomes 0x11, one block each way; the components start at offset 10,
// three bytes each, with the sampling byte second.
Bytes Declaring(Bytes data, int side, bool full444)
{
    const std::size_t frame = FrameHeader(data);
    for (int i : {5, 7}) {
        data[frame + i] = static_cast<unsigned char>(side >> 8);
        data[frame + i + 1] = static_cast<unsigned char>(side);
    }
    if (full444)
        for (int i = 0; i < data[frame + 9]; ++i)
            data[frame + 11 + 3 * i] = 0x11;
    return data;
}

// The scan header's length counts its own two bytes but not the marker, so the data starts at
// marker + 2 + length. Returns 0 when there is no scan.
std::size_t ScanData(const Bytes& data)
{
    for (std::size_t at = 2; at + 3 < data.size(); ++at)
        if (data[at] == 0xFF && data[at + 1] == 0xDA)
            return at + 2 + (std::size_t{data[at + 2]} << 8 | data[at + 3]);
    return 0;
}

enum class Ending { RunsOut, EndMarker, StrayMarker };

// Cut half-way into the first scan's data, then the ending.
Bytes Ended(const Bytes& data, Ending ending)
{
    // The scan runs to the first real marker: FF 00 is a stuffed data byte and FF D0 to FF D7 are
    // restart markers, so both are passed over.
    const std::size_t begin = ScanData(data);
    std::size_t end = begin;
    while (end + 1 < data.size()
           && !(data[end] == 0xFF && data[end + 1] != 0 && (data[end + 1] < 0xD0 || data[end + 1] > 0xD7)))
        ++end;
    std::size_t cut = begin + (end - begin) / 2;
    // Never leaves a lone FF at the end, which would join with the bytes appended next and read as
    // something else.
    while (cut > begin && data[cut - 1] == 0xFF)
        --cut;
    Bytes result(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(cut));
    if (ending == Ending::EndMarker)
        result.insert(result.end(), {0xFF, 0xD9});
    else if (ending == Ending::StrayMarker)
        result.insert(result.end(), {0xFF, 0xE5, 0x00, 0x06, 'j', 'u', 'n', 'k', 0xFF, 0xD9});
    return result;
}

struct Kind {
    const char* name;
    bool grayscale;
    bool full444;
    Recoding recoding;
};

// An exitCode still at -1 means the process could not be started or waited for; that counts as
// over target.
struct Figures {
    int exitCode = -1;
    double peakMiB = 0;
    double cpuSeconds = 0;
};

// The arguments reach ShowOneFile with the benchmark's name as argv[0], so the path is argv[1] and
// the bits argv[2].
Figures ShowInOwnProcess(const std::string& path, bool eightBit)
{
    std::string self = QCoreApplication::applicationFilePath().toStdString();
    std::string name = "small-file", bits = eightBit ? "8" : "24";
    char* argv[] = {self.data(), name.data(), const_cast<char*>(path.c_str()), bits.data(), nullptr};
    Figures figures;
    pid_t pid = 0;
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
    const int spawned = posix_spawn(&pid, self.c_str(), &quiet, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&quiet);
    if (spawned != 0)
        return figures;
    int status = 0;
    rusage usage{};
    // wait4 gives the figures of this one child, where getrusage for children would keep the
    // largest peak of all so far. Linux counts ru_maxrss in KiB. Death by a signal becomes 128 +
    // its number, so a segmentation fault reads 139.
    if (wait4(pid, &status, 0, &usage) != pid)
        return figures;
    figures.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    figures.peakMiB = double(usage.ru_maxrss) / 1024;
    figures.cpuSeconds = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    return figures;
}

// Reads the codes ShowOneFile returns; its 4, signals and -1 fall to the default.
const char* Outcome(int exitCode)
{
    switch (exitCode) {
    case 0: return "shown";
    case 1: return "refused (Out of memory)";
    case 2: return "shown, reported";
    case 3: return "refused (other)";
    default: return "crashed or timed out";
    }
}

int RunSmallFiles(int argc, char** argv)
{
    const bool quick = argc > 1 && std::strcmp(argv[1], "--quick") == 0;
    ScratchFolder folder;
    if (!folder.IsValid())
        return 1;
    const Bytes colour = MakePhotoJpeg({64, 48, false, false, 50});
    const Bytes gray = MakePhotoJpeg({64, 48, false, true, 50});
    const std::vector<Kind> kinds{
        {"baseline 4:2:0", false, false, {}},
        {"baseline 4:4:4", false, true, {}},
        {"grayscale", true, false, {}},
        {"restart interval 17", false, false, {false, 17}},
        {"arithmetic", false, false, {true}},
        {"arithmetic, restarts 17", false, false, {true, 17}},
        {"progressive", false, false, {false, 0, true}},
        {"progressive grayscale", true, false, {false, 0, true}},
        {"progressive, 100 scans", false, false, {false, 0, true, 33}},
    };
    const std::pair<Ending, const char*> endings[] = {
        {Ending::RunsOut, "runs out"}, {Ending::EndMarker, "end marker"}, {Ending::StrayMarker, "stray marker"}};
    int overTarget = 0;
    std::printf("%-26s %-13s %6s %5s %-24s %9s %7s\n", "kind", "ending", "side", "bits", "outcome", "peak MiB",
                "cpu s");
    for (const Kind& kind : kinds) {
        const Bytes coded = Recoded(kind.grayscale ? gray : colour, kind.recoding);
        for (const auto& [ending, endingName] : endings)
            for (const int side : {40000, 65500})
                for (const bool eightBit : {false, true}) {
                    // Grayscale has no 8-bit run. That makes 7 * 3 * 2 * 2 + 2 * 3 * 2 = 96 runs
                    // in full, and 9 * 3 = 27 with --quick, which keeps side 65500 at 24 bits.
                    if ((eightBit && kind.grayscale) || (quick && (side == 40000 || eightBit)))
                        continue;
                    // Patched and cut only after re-coding, since libjpeg has to read the picture
                    // whole and at its true size to re-code it.
                    const Bytes data = Ended(Declaring(coded, side, kind.full444), ending);
                    const std::string path = folder.FilePath("small.jpg");
                    WriteBytes(path, data);
                    const Figures figures = ShowInOwnProcess(path, eightBit);
                    // A refusal for memory (1) is an accepted outcome; any other refusal, a crash
                    // or a timeout is not.
                    const bool over = figures.peakMiB > kTargetKiB / 1024.0 || figures.cpuSeconds > kTargetSeconds
                        || figures.exitCode < 0 || figures.exitCode > 2;
                    overTarget += over;
                    std::printf("%-26s %-13s %6d %5s %-24s %9.0f %7.2f%s  (%zu bytes)\n", kind.name, endingName, side,
                                eightBit ? "8" : "24", Outcome(figures.exitCode), figures.peakMiB, figures.cpuSeconds,
                                over ? "  OVER TARGET" : "", data.size());
                    std::fflush(stdout);
                }
    }
    std::printf("target: each at most %.0f MiB resident at the peak and %.0f s of processor time; %d over\n",
                kTargetKiB / 1024.0, kTargetSeconds, overTarget);
    return 0;
}

// One file shown in the picture control until its decoding ends (run by the above
// in a process of its own): 0 shown, 1 refused for memory, 2 shown with a report,
// 3 refused otherwise, 4 timed out.
int ShowOneFile(int argc, char** argv)
{
    if (argc < 3)
        return 0;  // run only by small-files
    SetJpegOutputIs8Bit(std::strcmp(argv[2], "8") == 0);
    // The bitmap's address space passes the memory rule on any machine.
    OverrideAvailableMemory(std::uint64_t{16} << 30);
    TImage control;
    control.resize(546, 397);
    bool reported = false;
    // Set before loading, so a failure reported at any later point is seen.
    control.OnDrawFailure = [&](const std::string&) { reported = true; };
    try {
        control.Picture().LoadFromFile(argv[1]);
    } catch (const EOutOfMemory&) {
        return 1;
    } catch (const Exception&) {
        return 3;
    }
    QImage target(control.size(), QImage::Format_RGB32);
    control.render(&target);
    const auto& picture = *control.Picture().Jpeg();
    // The parent waits without a limit of its own, so this deadline is what ends a decoding that
    // never finishes.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(300);
    while (!picture.IsDecoded()) {
        if (std::chrono::steady_clock::now() > deadline)
            return 4;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    // Draws again now that decoding has ended, then runs queued events before `reported` is read.
    control.render(&target);
    QCoreApplication::processEvents();
    return reported ? 2 : 0;
}

const BenchmarkRegistration registration(
    "small-files", "files of a few hundred bytes declaring up to 65500 x 65500, each kind and ending [--quick]",
    RunSmallFiles);
// The name must match the one ShowInOwnProcess passes.
const BenchmarkRegistration helper("small-file", "(one file of small-files, in its own process)", ShowOneFile);

}  // namespace
