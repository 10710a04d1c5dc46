// Time to picture: the viewer's whole display of a file (both reads, the header,
// the first paint's decoding into a fresh bitmap) against libjpeg-turbo decoding
// the same bytes from memory into a buffer that is already mapped (the limit), and
// against Qt's own JPEG reader (what Qt-based viewers do).
#include "bench_registry.h"
#include "jpeg_generator.h"
#include "scratch_folder.h"
#include "limit_decoder.h"
#include "pixbuf_reader.h"
#include "timing.h"
#include "viewer_display.h"

#include "app/main_window.h"
#include "platform/decoding/bitmap_memory.h"
#include "platform/failures.h"
#include "platform/picture/jpeg_image.h"
#include "platform/decoding/pixel_format.h"
#include "platform/controls/t_image.h"

#include <QCoreApplication>
#include <QImageReader>

#include <cstdlib>
#include <cstring>
#include <sys/mman.h>

namespace {

// A bitmap in fresh memory, as a display makes one.
QImage AllocateBitmap(int width, int height, QImage::Format format)
{
    // Both calls take the same width, height and format, so the image is laid over memory that was
    // sized for it.
    return BitmapOver(AllocateBitmapMemory(width, height, format), width, height, format);
}

constexpr int kDefaultRounds = 7;

struct Case {
    const char* label;
    GeneratedJpeg recipe;
};

// Each recipe reads width, height, progressive, grayscale. The order here is also the order of the
// file names and of the rows in each table.
const Case kCases[] = {
    {"0.5 MP baseline", {800, 600, false, false}},
    {"1 MP baseline", {1152, 864, false, false}},
    {"1 MP progressive", {1152, 864, true, false}},
    {"12 MP baseline", {4000, 3000, false, false}},
    {"12 MP progressive", {4000, 3000, true, false}},
    {"24 MP baseline", {6000, 4000, false, false}},
    {"24 MP progressive", {6000, 4000, true, false}},
    {"50 MP baseline", {8688, 5792, false, false}},
    {"50 MP progressive", {8688, 5792, true, false}},
    {"12 MP grayscale", {4000, 3000, false, true}},
};

// One generated picture in the two forms the contenders need: a file for the viewer and the peers,
// the same bytes in memory for the limit. The source pointer stays valid because it points into
// kCases, which lives as long as the program.
struct Picture {
    const Case* source;
    std::string path;
    std::vector<unsigned char> bytes;
};

// Keeps the compiler from dropping stores into memory that is freed next.
void KeepWritten(void* memory)
{
    // The empty assembly emits no instruction. Taking the pointer as input and declaring memory
    // clobbered makes the compiler assume that the bytes are read here, so the stores before it
    // have to happen.
    asm volatile("" : : "r"(memory) : "memory");
}

// ---- A: the viewer -------------------------------------------------------------

// A's clock runs to the complete bitmap; the time to the visible part and the
// longest stall of the event loop come beside it.
Elapsed DisplayOnce(TfrmMain& window, const std::string& path, bool& decodedOnce, DisplayTimes& times)
{
    // Counts the picture's changes into the Decoding state. The subscription's callback holds a
    // reference to this counter, so the counter is declared first and outlives it.
    int decodings = 0;
    const PictureDocument::Subscription counted = window.Image1->Picture().Observe(
        {[&decodings](auto, PictureDocument::State to) { decodings += to == PictureDocument::State::Decoding; }});
    const Elapsed elapsed = ElapsedOf([&] { times = DisplayAndWait(window, path); });
    // Zero would mean that the clock timed no decoding at all, two or more that it timed repeated
    // work; either makes the figure incomparable with a single decoding by the limit.
    decodedOnce = decodings == 1;
    // Events left over from this display are handled outside the clock, before the next contender
    // starts.
    QCoreApplication::processEvents();
    return elapsed;
}

// Whether the shown picture's bitmap holds exactly what the limit decoded.
bool SameAsLimit(const TfrmMain& window, const LimitDecoder& limit, const Picture& picture)
{
    // With no JPEG shown there is nothing to compare. The false result prints as DIFFERENT and
    // makes the run's exit status 1.
    const auto* shown = window.Image1->Picture().Jpeg();
    if (!shown)
        return false;
    const QImage& bitmap = shown->Bitmap();
    const GeneratedJpeg& recipe = picture.source->recipe;
    // The sizes have to agree before the loop below, which reads recipe.height rows of the
    // recipe's width from both sides.
    if (bitmap.width() != recipe.width || bitmap.height() != recipe.height)
        return false;
    // The stride steps from row to row in the limit's buffer, while only the bytes that hold
    // pixels are compared, so padding at a row's end cannot cause a difference. A 4000-pixel row
    // compares 4000 bytes in grayscale and 12000 in colour.
    const std::size_t stride = LimitDecoder::RowBytes(recipe.width, recipe.grayscale);
    const std::size_t used = static_cast<std::size_t>(recipe.width) * (recipe.grayscale ? 1 : 3);
    for (int y = 0; y < recipe.height; ++y)
        if (std::memcmp(bitmap.constScanLine(y), limit.Pixels() + y * stride, used) != 0)
            return false;
    return true;
}

// ---- C: the peer ---------------------------------------------------------------

// The previous round's image is released inside the clock, as the viewer releases
// the picture it replaces.
Elapsed PeerOnce(const std::string& path, QImage& held, bool& read)
{
    // The reader lives inside the lambda, so opening the file and destroying the reader are timed
    // as well as the decoding.
    const Elapsed elapsed = ElapsedOf([&] {
        QImageReader reader(QString::fromStdString(path));
        held = reader.read();
    });
    read = !held.isNull();
    return elapsed;
}

// Qt refuses pictures over 128 MiB by default; a viewer built on it lifts that.
bool PreparePeer()
{
    // Zero switches Qt's limit off for the whole process, so one call before the rounds is enough.
    QImageReader::setAllocationLimit(0);
    // Qt reads JPEG through a plugin that may not be installed. False leaves the peer out of the
    // run instead of failing it.
    return QImageReader::supportedImageFormats().contains("jpeg");
}

// ---- the run -------------------------------------------------------------------

bool MakePictures(const ScratchFolder& folder, std::vector<Picture>& pictures)
{
    std::printf("generating pictures (photograph-like content, quality 90, optimised Huffman tables)...\n");
    // Generating the large pictures takes a while, and redirected output is buffered; without the
    // flush the message could appear only afterwards.
    std::fflush(stdout);
    int index = 0;
    for (const Case& source : kCases) {
        Picture picture{&source, folder.FilePath("picture" + std::to_string(index++) + ".jpg"),
                        MakePhotoJpeg(source.recipe)};
        if (!WriteBytes(picture.path, picture.bytes)) {
            std::fprintf(stderr, "display: cannot write %s\n", picture.path.c_str());
            return false;
        }
        pictures.push_back(std::move(picture));
    }
    return true;
}

// Add appends to both vectors, so entry i of each belongs to the same counted round. PairedRatio
// depends on that when it matches two series by index.
struct Series {
    std::vector<double> wall, cpu;
    void Add(const Elapsed& elapsed)
    {
        wall.push_back(elapsed.wall);
        cpu.push_back(elapsed.cpu);
    }
    Spread Of(bool cpuTime) const { return SpreadOf(cpuTime ? cpu : wall); }
};

// The median of the round-by-round ratios: a round's A and B ran one after the
// other, so this ratio shrugs off the machine's slow swings better.
double PairedRatio(const Series& a, const Series& b, bool cpuTime)
{
    const std::vector<double>& top = cpuTime ? a.cpu : a.wall;
    const std::vector<double>& bottom = cpuTime ? b.cpu : b.wall;
    // With A at 10, 30, 24 and B at 10, 15, 20 the ratios are 1.0, 2.0 and 1.2, so the result is
    // 1.2, whereas the ratio of the medians would be 24 / 15 = 1.6.
    std::vector<double> ratios;
    for (std::size_t i = 0; i < top.size() && i < bottom.size(); ++i)
        ratios.push_back(top[i] / bottom[i]);
    return SpreadOf(ratios).median;
}

// What Measure gathers for one picture: a is the viewer, b the limit, c QImageReader and g
// gdk-pixbuf. The flags that start true are and-ed with each round's result, so one failure
// sticks; samePixels starts false because it is set once, after the rounds.
struct Figures {
    Series a, b, c, g;
    // The first holds ratios to the limit's wall time in the same round; the other two hold
    // milliseconds.
    std::vector<double> visible, visibleMs, stall;
    Spread repaint;  // a later paint of the whole visible part: no decoding
    bool decodedOnce = true;
    bool decodedOk = true;
    bool samePixels = false;
    bool peerRead = true;
    bool pixbufRead = true;
};

Figures Measure(TfrmMain& window, LimitDecoder& limit, const Picture& picture, int rounds, bool withPeer)
{
    Figures figures;
    // Kept outside the loop so that each PeerOnce call has the previous round's image to release.
    QImage peerImage;
    const bool grayscale = picture.source->recipe.grayscale;
    for (int round = -1; round < rounds; ++round) {  // round -1 warms caches, uncounted
        bool once = false;
        DisplayTimes times;
        const Elapsed a = DisplayOnce(window, picture.path, once, times);
        figures.decodedOnce = figures.decodedOnce && once;
        bool ok = false;
        const Elapsed b = ElapsedOf([&] { ok = limit.Decode(picture.bytes, grayscale); });
        figures.decodedOk = figures.decodedOk && ok;
        bool peerRead = true;
        // Without the plugin a default Elapsed keeps series c as long as the others, and peerRead
        // stays true, so the missing plugin is not reported as a failed read.
        const Elapsed c = withPeer ? PeerOnce(picture.path, peerImage, peerRead) : Elapsed{};
        figures.peerRead = figures.peerRead && peerRead;
        bool pixbufRead = false;
        const Elapsed g = ElapsedOf([&] { pixbufRead = LoadWithPixbuf(picture.path); });
        figures.pixbufRead = figures.pixbufRead && pixbufRead;
        // The flags are updated above this test, so a failure in the warm-up round still counts
        // although its times are dropped.
        if (round < 0)
            continue;
        figures.g.Add(g);
        figures.visibleMs.push_back(times.visibleMs);
        figures.a.Add(a);
        // Both times come from the same round and the wall clock: 12 ms to the visible part
        // against 48 ms for the limit gives 0.25.
        figures.visible.push_back(times.visibleMs / b.wall);
        figures.stall.push_back(times.longestStallMs);
        figures.b.Add(b);
        figures.c.Add(c);
    }
    // Has to come before the next picture is measured: the window still shows this one and the
    // limit's buffer still holds its pixels from the last round. Comparing here also keeps the
    // work out of the timed rounds.
    figures.samePixels = SameAsLimit(window, limit, picture);
    std::vector<double> repaints;
    // repaint() paints before it returns, where update() would only queue the paint and leave the
    // clock almost nothing to measure.
    for (int round = 0; round < rounds; ++round)
        repaints.push_back(MillisecondsOf([&] { window.Image1->repaint(); }));
    figures.repaint = SpreadOf(repaints);
    return figures;
}

void PrintHeader(const char* clock)
{
    std::printf("\n%s, ms as median [min..max]\n", clock);
    std::printf("%-18s %5s %6s %4s | %-25s | %-25s | %-25s | %5s %5s %5s %7s %5s %s\n", "picture", "MP", "MiB",
                "bpp", "A viewer", "B limit", "C QImageReader", "A/B", "pair", "C/B", "A<C by", "paint", "A=B");
}

void PrintRow(const Picture& picture, const Figures& f, bool withPeer, bool cpuTime)
{
    const GeneratedJpeg& recipe = picture.source->recipe;
    // The bits per pixel below come from the file size: 3,000,000 bytes for 12,000,000 pixels give
    // 24,000,000 / 12,000,000 = 2.00.
    const double pixels = double(recipe.width) * recipe.height;
    const Spread a = f.a.Of(cpuTime), b = f.b.Of(cpuTime), c = f.c.Of(cpuTime);
    // A cell is 25 characters wide as long as its numbers fit their fields, which matches the
    // %-25s columns in PrintHeader; change the two together.
    const auto cell = [](const Spread& s) {
        char text[48];
        std::snprintf(text, sizeof text, "%8.1f [%6.1f..%6.1f]", s.median, s.min, s.max);
        return std::string(text);
    };
    // "A<C by" is the share of C's time that A saves: 60 ms against 80 ms prints +25.0%, and a
    // slower A prints a negative number. Without the peer c's median is zero, so the conditions
    // also keep it from being a divisor.
    std::printf("%-18s %5.1f %6.2f %4.2f | %s | %s | %s | %5.3f %5.3f %5.3f %+6.1f%% %5.2f %s%s%s\n",
                picture.source->label, pixels / 1e6, picture.bytes.size() / 1048576.0,
                picture.bytes.size() * 8 / pixels, cell(a).c_str(), cell(b).c_str(),
                withPeer ? cell(c).c_str() : "       (no jpeg plugin)", a.median / b.median,
                PairedRatio(f.a, f.b, cpuTime),
                withPeer ? c.median / b.median : 0.0, withPeer ? (1 - a.median / c.median) * 100 : 0.0,
                f.repaint.median, f.samePixels ? "same" : "DIFFERENT",
                f.decodedOnce && f.decodedOk ? "" : "  (decode missing or failed)",
                f.peerRead ? "" : "  (QImageReader failed)");
}

// Reads the kernel's total over all mappings of this process, so a single bitmap's share shows
// only as a difference between two calls. Gives 0 when the file cannot be opened or has no such
// line.
long AnonHugePagesKiB()
{
    long kib = 0;
    if (std::FILE* file = std::fopen("/proc/self/smaps_rollup", "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, file))
            if (std::sscanf(line, "AnonHugePages: %ld kB", &kib) == 1)
                break;
        std::fclose(file);
    }
    return kib;
}

// What a fresh 24 MP bitmap costs before a single pixel is decoded: mapping it
// and the kernel's first-touch page faults, with and without huge pages.
void ReportFirstTouch(int rounds)
{
    const int width = 6000, height = 4000;
    const std::size_t bytes = BitmapByteCount(width, height, QImage::Format_RGB888);
    // The vector zero-fills itself, so its pages are already mapped in before the first timed
    // write.
    std::vector<unsigned char> touched(bytes);
    std::vector<double> small, huge, reused;
    for (int round = 0; round < rounds; ++round) {
        small.push_back(MillisecondsOf([&] {
            void* memory = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            // The advice has to precede the first write, because the kernel picks the page size
            // when a page is first touched.
            madvise(memory, bytes, MADV_NOHUGEPAGE);
            std::memset(memory, 0x55, bytes);
            KeepWritten(memory);
            munmap(memory, bytes);
        }));
        huge.push_back(MillisecondsOf([&] {
            // The bitmap is destroyed at the end of the lambda, so its release is timed like the
            // munmap above.
            QImage bitmap = AllocateBitmap(width, height, QImage::Format_RGB888);
            std::memset(bitmap.bits(), 0x55, bytes);
            KeepWritten(bitmap.bits());
        }));
        reused.push_back(MillisecondsOf([&] {
            std::memset(touched.data(), 0x55, bytes);
            KeepWritten(touched.data());
        }));
    }
    const long hugeBefore = AnonHugePagesKiB();
    // The probe is written in full before the second reading, since untouched memory has no pages
    // to count, and it is still alive when that reading is taken.
    QImage probe = AllocateBitmap(width, height, QImage::Format_RGB888);
    std::memset(probe.bits(), 0x55, bytes);
    const long hugeBacked = AnonHugePagesKiB() - hugeBefore;
    const Spread s = SpreadOf(small), h = SpreadOf(huge), r = SpreadOf(reused);
    std::printf("\nfresh 24 MP bitmap (%.1f MiB), mapped, every byte written once, released; %d rounds:\n",
                bytes / 1048576.0, rounds);
    std::printf("  4 KiB pages                 %7.1f ms [%6.1f..%6.1f]\n", s.median, s.min, s.max);
    std::printf("  AllocateBitmap (huge pages) %7.1f ms [%6.1f..%6.1f]  %ld MiB of it backed by huge pages\n",
                h.median, h.min, h.max, hugeBacked / 1024);
    std::printf("  already touched, write only %7.1f ms [%6.1f..%6.1f]\n", r.median, r.min, r.max);
}

int RunDisplay(int argc, char** argv)
{
    const int rounds = RoundsOption(argc, argv, kDefaultRounds);
    ScratchFolder folder;
    std::vector<Picture> pictures;
    // The folder is checked first, so no time goes into generating pictures that could not be
    // written.
    if (!folder.IsValid() || !MakePictures(folder, pictures))
        return 1;
    const bool withPeer = PreparePeer();

    DecidePixelFormatFromScreen();
    TfrmMain window;
    // The global points at a local window, so each return below this line first sets it back to
    // null.
    frmMain = &window;
    // The window has to be visible before the rounds, as Qt's repaint() does nothing on a hidden
    // widget.
    ShowAndExpose(window);

    // One buffer of the largest output size serves all pictures, so the limit does not need new
    // memory for each of them.
    std::size_t largest = 0;
    for (const Picture& picture : pictures)
        largest = std::max(largest, LimitDecoder::OutputBytes(picture.source->recipe.width,
                                                              picture.source->recipe.height,
                                                              picture.source->recipe.grayscale));
    LimitDecoder limit(largest);

    std::printf("load before: %s; transparent huge pages: %s; %d interleaved rounds A B C per picture\n",
                LoadAverage().c_str(), FirstLineOf("/sys/kernel/mm/transparent_hugepage/enabled").c_str(), rounds);
    std::fflush(stdout);
    std::vector<Figures> figures;
    int status = 0;
    // One Figures is added per picture in the same order, which lets the tables below index both
    // vectors with i. An exception returns before the tables are printed.
    try {
        for (const Picture& picture : pictures) {
            std::fprintf(stderr, "measuring %s\n", picture.source->label);
            figures.push_back(Measure(window, limit, picture, rounds, withPeer));
            const Figures& f = figures.back();
            // A wrong or missing decoding fails the run but does not stop it, so the remaining
            // pictures are still measured. A peer that fails to read is only noted in its row.
            if (!f.decodedOnce || !f.decodedOk || !f.samePixels)
                status = 1;
        }
    } catch (const Exception& failure) {
        std::fprintf(stderr, "display: %s\n", failure.message().c_str());
        frmMain = nullptr;
        return 1;
    }
    std::printf("A = ShowPicture to the complete bitmap (the viewer), B = libjpeg-turbo from memory into a touched buffer "
                "(the limit),\nC = QImageReader (the peer); A/B: of the medians; pair: the median of each round's "
                "A/B;\nA<C by: how much less time A takes than C; paint: a later paint of the visible part (no "
                "decoding),\nwall ms; A=B: A's bitmap holds B's pixels\n");
    // Both tables come from the same rounds; nothing is measured again for the second clock.
    for (const bool cpuTime : {false, true}) {
        PrintHeader(cpuTime ? "CPU time of the window's thread (the decoding runs on another)" : "wall clock");
        for (std::size_t i = 0; i < pictures.size(); ++i)
            PrintRow(pictures[i], figures[i], withPeer, cpuTime);
    }
    std::printf("\nV/B: display start to the first paint with the final pixels of the visible part (546 x 397 "
                "window), over B, round by round, median [min..max];\nstall: the longest the event loop was held, "
                "ms, median [min..max] of the rounds' longest\n");
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        const Spread v = SpreadOf(figures[i].visible), st = SpreadOf(figures[i].stall);
        std::printf("%-18s V/B %6.3f [%6.3f..%6.3f]   stall %6.1f [%6.1f..%6.1f]\n", pictures[i].source->label,
                    v.median, v.min, v.max, st.median, st.min, st.max);
    }
    std::printf("\ntime to the visible picture, wall ms, median: the viewer (V) against the peers, which show "
                "nothing before the whole picture is read:\nQImageReader (Qt's viewers) and gdk-pixbuf (GNOME's)\n");
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        const Figures& f = figures[i];
        // False selects wall time, the clock that visibleMs is compared with here.
        const double v = SpreadOf(f.visibleMs).median, q = f.c.Of(false).median, p = f.g.Of(false).median;
        // A tie counts as behind. Without the plugin q is zero and v < q could not hold, so the
        // viewer is then judged against gdk-pixbuf alone.
        std::printf("%-18s V %8.1f   QImageReader %8.1f   gdk-pixbuf %8.1f   %s%s\n", pictures[i].source->label, v,
                    withPeer ? q : 0.0, p, v < p && (!withPeer || v < q) ? "ahead of both" : "BEHIND",
                    f.pixbufRead ? "" : "  (gdk-pixbuf failed)");
    }
    frmMain = nullptr;
    ReportFirstTouch(rounds);
    std::printf("load after: %s\n", LoadAverage().c_str());
    return status;
}

// A namespace-scope object, built during static initialisation, that ties the name and the
// description to RunDisplay.
const BenchmarkRegistration registration(
    "display",
    "time to picture: ShowPicture + first paint vs libjpeg-turbo alone vs QImageReader and gdk-pixbuf [--rounds N]",
    RunDisplay);

}  // namespace
