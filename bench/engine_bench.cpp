// The display engine around one display: stepping onto a picture made ready ahead
// of need (at actual size and fitted), Page Down held over large files, how fast a
// new display stops the old decoding and gives its memory back, how long a file
// declaring a huge picture holds the event loop, and how the window answers while a
// preparation runs beside ordinary work on every core.
#include "bench_registry.h"
#include "jpeg_generator.h"
#include "resident_memory.h"
#include "scratch_folder.h"
#include "timing.h"
#include "viewer_display.h"

#include "app/main_window.h"
#include "browse/core/browse_rules.h"
#include "browse/core/folder_listing.h"
#include "browse/core/picture_list.h"
#include "browse/open_picture_file.h"
#include "browse/picture_preparer.h"
#include "browse/show_picture.h"
#include "platform/controls/t_image.h"
#include "platform/controls/t_tool_bar.h"
#include "platform/failures.h"
#include "platform/files/available_memory.h"
#include "platform/decoding/background_work.h"
#include "platform/decoding/thread_priority.h"
#include "platform/picture/jpeg_image.h"
#include "platform/decoding/pixel_format.h"
#include "view/view_modes.h"

#include <QCoreApplication>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

#include <unistd.h>

// Qt's own way to deliver a key to the shortcuts, as its test library does.
Q_GUI_EXPORT bool qt_sendShortcutOverrideEvent(QObject* o, ulong timestamp, int k, Qt::KeyboardModifiers mods,
                                               const QString& text, bool autorep, ushort count);

namespace {

constexpr int kDefaultRounds = 5;

using Bytes = std::vector<unsigned char>;

// Runs the event loop until done() holds or the time is up; false on time-out.
template <typename Done>
bool RunEventsUntil(Done done, int timeoutMs = 60000)
{
    const auto start = std::chrono::steady_clock::now();
    while (!done()) {
        if (MillisecondsSince(start) > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
}

bool NextIsPrepared(TfrmMain& window)
{
    return window.NextPicture().State() == DecodingState::Complete;
}

void PrintSpread(const char* label, const std::vector<double>& values, const char* unit, const char* target)
{
    const Spread s = SpreadOf(values);
    std::printf("  %-46s %8.1f %s [%7.1f..%7.1f]  %s\n", label, s.median, unit, s.min, s.max, target);
}

// Next onto a prepared 24 MP picture: the click's handler and the paint after it.
void MeasurePreparedNext(const ScratchFolder& folder, int rounds)
{
    const Bytes picture = MakePhotoJpeg({6000, 4000, false, false});
    for (const char* name : {"next1.jpg", "next2.jpg"})
        WriteBytes(folder.FilePath(name), picture);
    TfrmMain window;
    frmMain = &window;
    ShowAndExpose(window);
    std::vector<double> prepared, fresh;
    for (int round = 0; round < rounds; ++round) {
        for (const bool withPrepared : {true, false}) {
            OpenPictureFile(window, folder.FilePath("next1.jpg"));
            // The listing's order is the file system's; the open empties the list it
            // is given an entry of, so the path is copied.
            const std::string first = PictureFiles->Strings(0);
            if (PictureIndex != 1)
                OpenPictureFile(window, first);
            RunEventsUntil([&] { return NextIsPrepared(window); });
            if (!withPrepared)
                OpenPictureFile(window, first);  // lets it go
            const int visibleRows = window.Image1->visibleRegion().boundingRect().bottom() + 1;
            const auto start = std::chrono::steady_clock::now();
            window.ToolButton25->click();
            window.Image1->repaint();
            RunEventsUntil([&] { return ShownJpeg(window)->RowsDecoded() >= visibleRows; });
            if (!withPrepared)
                window.Image1->repaint();
            (withPrepared ? prepared : fresh).push_back(MillisecondsSince(start));
            RunEventsUntil([&] { return ShownJpeg(window)->IsDecoded(); });
        }
    }
    std::printf("next onto a 24 MP baseline picture, click to the picture on screen (%d rounds):\n", rounds);
    PrintSpread("made ready ahead of need", prepared, "ms", "(target: at most 16 ms)");
    PrintSpread("not prepared (to the visible part)", fresh, "ms", "");
    frmMain = nullptr;
}

// A key press delivered to the window's shortcuts; repeat as a held key's are.
void PressKey(TfrmMain& window, Qt::Key key, bool repeat)
{
    qt_sendShortcutOverrideEvent(&window, 0, key, Qt::NoModifier, QString(), repeat, 1);
}

// Next onto a prepared 24 MP picture fitted to a 1920 x 1080 window: the key and
// the paint after it.
void MeasurePreparedNextFitted(const ScratchFolder& folder, int rounds)
{
    const Bytes picture = MakePhotoJpeg({6000, 4000, false, false});
    for (const char* name : {"fit1.jpg", "fit2.jpg"})
        WriteBytes(folder.FilePath(name), picture);
    TfrmMain window;
    frmMain = &window;
    ShowAndExpose(window);
    window.resize(1920, 1080);
    window.Views->SetView(WindowView::FitToWindow);
    std::vector<double> times;
    bool prepared = true;
    for (int round = 0; round < rounds; ++round) {
        OpenPictureFile(window, folder.FilePath("fit1.jpg"));
        const std::string first = PictureFiles->Strings(0);
        if (PictureIndex != 1)
            OpenPictureFile(window, first);
        prepared = RunEventsUntil([&] { return NextIsPrepared(window); }, 20000) && prepared;
        const auto start = std::chrono::steady_clock::now();
        PressKey(window, Qt::Key_PageDown, false);
        window.Image1->repaint();
        RunEventsUntil([&] { return ShownJpeg(window)->IsDecoded(); });
        window.Image1->repaint();
        times.push_back(MillisecondsSince(start));
    }
    std::printf("next onto a 24 MP picture fitted to a 1920 x 1080 window, key to the picture drawn (%d rounds%s):\n",
                rounds, prepared ? "" : "; NOT PREPARED");
    PrintSpread("made ready ahead of need", times, "ms", "(target: at most 16 ms)");
    frmMain = nullptr;
    for (const char* name : {"fit1.jpg", "fit2.jpg"})
        std::remove(folder.FilePath(name).c_str());
}

// Page Down held (100 presses a second, as a keyboard repeats) over 44 MB
// pictures: from the last press to the picture of the last position drawn.
void MeasureHeldPageDown(const ScratchFolder& folder)
{
    constexpr int kPresses = 100;
    const std::string original = folder.FilePath("held.jpg");
    const Bytes picture = MakePhotoJpeg({8700, 6300, false, false, 100});
    WriteBytes(original, picture);
    std::vector<std::string> links;
    for (int i = 0; i <= kPresses + 1; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "held%03d.jpg", i);
        links.push_back(folder.FilePath(name));
        if (link(original.c_str(), links.back().c_str()) != 0)
            std::perror("link");
    }
    std::remove(original.c_str());
    TfrmMain window;
    frmMain = &window;
    ShowAndExpose(window);
    OpenPictureFile(window, links.front());
    TStringList listed;
    ListFolderPictures(folder.FilePath(""), listed);
    OpenPictureFile(window, listed.Strings(0));
    RunEventsUntil([&] { return ShownJpeg(window)->IsDecoded(); });

    std::atomic<bool> done{false};
    std::atomic<std::int64_t> lastPress{0};
    std::thread keyboard([&] {
        for (int press = 0; press < kPresses; ++press) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            lastPress = std::chrono::steady_clock::now().time_since_epoch().count();
            QMetaObject::invokeMethod(
                &window, [&window, press] { PressKey(window, Qt::Key_PageDown, press > 0); }, Qt::QueuedConnection);
        }
        done = true;
    });
    const int visibleRows = window.Image1->visibleRegion().boundingRect().bottom() + 1;
    const std::string last = listed.Strings(kPresses);
    RunEventsUntil([&] {
        return done && PictureIndex == kPresses + 1 && window.windowTitle().toStdString() == SplitPath(last).fileName
            && ShownJpeg(window)->RowsDecoded() >= visibleRows;
    });
    window.Image1->repaint();
    const auto end = std::chrono::steady_clock::now().time_since_epoch().count();
    keyboard.join();
    std::printf("Page Down held at 100/s over %.0f MB pictures (%d presses):\n", double(picture.size()) / 1e6, kPresses);
    std::printf("  %-46s %8.1f ms  (target: at most 200 ms)\n", "last press to the last picture drawn",
                double(end - lastPress.load()) / 1e6);
    frmMain = nullptr;
    for (const std::string& path : links)
        std::remove(path.c_str());
}

// Browsing 50 MP baseline pictures: the shown one and the next one made ready.
void MeasurePreparedMemory(const ScratchFolder& folder)
{
    const Bytes picture = MakePhotoJpeg({8688, 5792, false, false});
    for (const char* name : {"memory1.jpg", "memory2.jpg"})
        WriteBytes(folder.FilePath(name), picture);
    TfrmMain window;
    frmMain = &window;
    ShowAndExpose(window);
    if (std::FILE* reset = std::fopen("/proc/self/clear_refs", "w")) {
        std::fputs("5", reset);  // the peak starts again from here
        std::fclose(reset);
    }
    TStringList listed;  // opened at the first entry, so that there is a next one
    ListFolderPictures(folder.FilePath(""), listed);
    const long before = ResidentKiB();
    OpenPictureFile(window, listed.Strings(0));
    RunEventsUntil([&] { return NextIsPrepared(window); });
    const double mib = 1.0 / 1024;
    const double bitmap = double(8688) * 5792 * 3 / 1048576, file = double(picture.size()) / 1048576;
    const double floor = 2 * file + bitmap;
    std::printf("browsing 50 MP baseline pictures, the next one made ready: resident above the start, MiB\n");
    std::printf("  (resident at the start %.1f MiB)\n", before * mib);
    std::printf("  peak %.1f, now %.1f; floor of one display (2 x file + bitmap) %.1f, one prepared picture "
                "(file + bitmap) %.1f: target at most %.1f\n",
                (PeakResidentKiB() - before) * mib, (ResidentKiB() - before) * mib, floor, file + bitmap,
                floor + 64 + file + bitmap);
    frmMain = nullptr;
    for (const char* name : {"memory1.jpg", "memory2.jpg"})
        std::remove(folder.FilePath(name).c_str());  // the next lists hold only their own
}

// A new display while a 50 MP progressive picture decodes: to the old decoding's
// thread ended (its bitmap and libjpeg's memory are released as it ends).
void MeasureCancel(const ScratchFolder& folder, int rounds)
{
    const std::string big = folder.FilePath("cancel-big.jpg");
    const std::string small = folder.FilePath("cancel-small.jpg");
    WriteBytes(big, MakePhotoJpeg({8688, 5792, true, false}));
    WriteBytes(small, MakePhotoJpeg({64, 48, false, false}));
    TfrmMain window;
    frmMain = &window;
    ShowAndExpose(window);
    std::vector<double> stopped, returned;
    for (int round = 0; round < rounds; ++round) {
        ShowPicture(window, big);
        window.Image1->repaint();
        const auto shownAt = std::chrono::steady_clock::now();
        RunEventsUntil([&] { return MillisecondsSince(shownAt) > 400; });
        const long before = ResidentKiB();
        const auto start = std::chrono::steady_clock::now();
        ShowPicture(window, small);
        RunEventsUntil([] { return BackgroundThreadCount() == 0; });
        stopped.push_back(MillisecondsSince(start));
        returned.push_back(double(before - ResidentKiB()) / 1024);
    }
    std::printf("cancel: a new display 400 ms into a 50 MP progressive decoding (%d rounds):\n", rounds);
    PrintSpread("to the old decoding's thread ended", stopped, "ms", "(target: at most 50 ms)");
    PrintSpread("resident memory given back by then", returned, "MiB", "");
    frmMain = nullptr;
}

// A file of a few hundred bytes declaring 65500 x 65500, its data ending half-way
// through the first scan.
Bytes HugeDeclaredTruncated()
{
    Bytes data = MakePhotoJpeg({64, 48, false, false, 50});
    std::size_t scan = 0;
    for (std::size_t at = 2; at + 8 < data.size(); ++at) {
        if (data[at] != 0xFF)
            continue;
        if (data[at + 1] == 0xC0) {
            for (int i : {5, 7}) {
                data[at + i] = 0xFF;
                data[at + i + 1] = 0xDC;  // 65500
            }
        } else if (data[at + 1] == 0xDA) {
            scan = at + 2 + (std::size_t{data[at + 2]} << 8 | data[at + 3]);
            break;
        }
    }
    data.resize(scan + (data.size() - scan) / 2);
    return data;
}

void MeasureHugeDeclared(const ScratchFolder& folder, int rounds)
{
    const std::string path = folder.FilePath("huge-declared.jpg");
    WriteBytes(path, HugeDeclaredTruncated());
    // The bitmap (12 GiB of address space, touched only where rows are made) must pass
    // the memory rule on a small machine too.
    OverrideAvailableMemory(std::uint64_t{16} << 30);
    TfrmMain window;
    frmMain = &window;
    ShowAndExpose(window);
    std::vector<double> stall, complete;
    for (int round = 0; round < rounds; ++round) {
        const DisplayTimes times = DisplayAndWait(window, path);
        stall.push_back(times.longestStallMs);
        complete.push_back(times.completeMs);
    }
    std::printf("a truncated file declaring 65500 x 65500 (%d rounds):\n", rounds);
    PrintSpread("longest event-loop stall during the display", stall, "ms", "(target: at most 50 ms)");
    PrintSpread("display to decoding ended", complete, "ms", "");
    OverrideAvailableMemory(std::nullopt);
    frmMain = nullptr;
}

// Ordinary work at the normal priority on every core while it lives.
class BusyCores {
public:
    explicit BusyCores(unsigned count)
    {
        for (unsigned i = 0; i < count; ++i)
            threads_.emplace_back([this] {
                volatile unsigned long spin = 0;
                while (!quit_.load(std::memory_order_relaxed))
                    spin = spin + 1;
            });
    }
    ~BusyCores()
    {
        quit_.store(true);
        for (std::thread& thread : threads_)
            thread.join();
    }

private:
    std::atomic<bool> quit_{false};
    std::vector<std::thread> threads_;
};

// The longest gap between the ticks of a 2 ms timer while it lives, in ms.
class StallWatch {
public:
    StallWatch()
    {
        timer_.setTimerType(Qt::PreciseTimer);
        timer_.setInterval(2);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            const auto now = std::chrono::steady_clock::now();
            longest_ = std::max(longest_, std::chrono::duration<double, std::milli>(now - last_).count());
            last_ = now;
        });
        timer_.start();
    }
    double Longest() const { return longest_; }

private:
    QTimer timer_;
    std::chrono::steady_clock::time_point last_ = std::chrono::steady_clock::now();
    double longest_ = 0;
};

// Both cores busy with ordinary work: a 24 MP picture prepared ahead of need, and a
// low-priority worker posting news without pause. The window's event loop is timed
// throughout.
void MeasureBusyMachine(const ScratchFolder& folder, int rounds)
{
    const unsigned cores = std::max(2u, std::thread::hardware_concurrency());
    const Bytes picture = MakePhotoJpeg({6000, 4000, false, false});
    for (const char* name : {"busy1.jpg", "busy2.jpg"})
        WriteBytes(folder.FilePath(name), picture);
    TfrmMain window;
    frmMain = &window;
    ShowAndExpose(window);
    TStringList listed;
    ListFolderPictures(folder.FilePath(""), listed);
    std::vector<double> preparing, prepared, posting;
    {
        const BusyCores busy(cores);
        for (int round = 0; round < rounds; ++round) {
            OpenPictureFile(window, listed.Strings(0));
            RunEventsUntil([&] { return ShownJpeg(window)->IsDecoded(); }, 120000);
            const StallWatch watch;
            const auto start = std::chrono::steady_clock::now();
            if (!RunEventsUntil([&] { return window.NextPicture().State() == DecodingState::Complete; }, 120000))
                std::printf("  (the preparation did not end within 120 s)\n");
            prepared.push_back(MillisecondsSince(start));
            preparing.push_back(watch.Longest());
        }
        for (int round = 0; round < rounds; ++round) {
            std::atomic<bool> quit{false};
            std::atomic<int> inFlight{0};
            (void)RunInBackground(
                [&] {
                    LowerThisThreadPriority();
                    while (!quit.load()) {
                        if (inFlight.load() > 1000) {
                            std::this_thread::yield();
                            continue;
                        }
                        inFlight.fetch_add(1);
                        PostToWindow([&inFlight] { inFlight.fetch_sub(1); });
                    }
                },
                [&quit] { quit.store(true); });
            const StallWatch watch;
            const auto start = std::chrono::steady_clock::now();
            RunEventsUntil([&] { return MillisecondsSince(start) > 2000; });
            posting.push_back(watch.Longest());
            quit.store(true);
            RunEventsUntil([&] { return BackgroundThreadCount() == 0 && inFlight.load() == 0; });
        }
    }
    std::printf("%u cores busy with ordinary work, a 2 ms timer on the window's thread (%d rounds):\n", cores, rounds);
    PrintSpread("longest stall while a 24 MP picture is prepared", preparing, "ms", "(target: at most 50 ms)");
    PrintSpread("preparation, shown decoded to prepared", prepared, "ms", "(target: a few seconds)");
    PrintSpread("longest stall, a low worker posting for 2 s", posting, "ms", "(target: at most 50 ms)");
    frmMain = nullptr;
    for (const char* name : {"busy1.jpg", "busy2.jpg"})
        std::remove(folder.FilePath(name).c_str());
}

int RunEngine(int argc, char** argv)
{
    const int rounds = RoundsOption(argc, argv, kDefaultRounds);
    ScratchFolder folder;
    if (!folder.IsValid())
        return 1;
    DecidePixelFormatFromScreen();
    std::printf("load before: %s\n", LoadAverage().c_str());
    std::fflush(stdout);
    try {
        MeasurePreparedMemory(folder);  // first, in a process that has held no large picture yet
        MeasurePreparedNext(folder, rounds);
        MeasurePreparedNextFitted(folder, rounds);
        MeasureHeldPageDown(folder);
        MeasureCancel(folder, rounds);
        MeasureHugeDeclared(folder, rounds);
    } catch (const Exception& failure) {
        std::fprintf(stderr, "engine: %s\n", failure.message().c_str());
        frmMain = nullptr;
        return 1;
    }
    std::printf("load after: %s\n", LoadAverage().c_str());
    return 0;
}

const BenchmarkRegistration registration(
    "engine", "next onto a prepared picture (actual size, fitted), Page Down held, cancelling a decoding, a huge declared size [--rounds N]", RunEngine);

int RunBusy(int argc, char** argv)
{
    const int rounds = RoundsOption(argc, argv, kDefaultRounds);
    ScratchFolder folder;
    if (!folder.IsValid())
        return 1;
    DecidePixelFormatFromScreen();
    std::printf("load before: %s\n", LoadAverage().c_str());
    std::fflush(stdout);
    try {
        MeasureBusyMachine(folder, rounds);
    } catch (const Exception& failure) {
        std::fprintf(stderr, "busy: %s\n", failure.message().c_str());
        frmMain = nullptr;
        return 1;
    }
    std::printf("load after: %s\n", LoadAverage().c_str());
    return 0;
}

const BenchmarkRegistration busyRegistration(
    "busy", "the window's longest stall while a preparation runs beside ordinary work on every core [--rounds N]",
    RunBusy);

}  // namespace
