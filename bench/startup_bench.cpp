// Start-up of the real program under a private Xvfb: from exec to its window being
// mapped, heard as the server's map event. Every run starts in a folder of
// pictures with a home folder of pictures, both watched with inotify: start-up must
// open neither a picture nor a folder of them.
#include "bench_registry.h"
#include "child_process.h"
#include "jpeg_generator.h"
#include "scratch_folder.h"
#include "timing.h"
#include "x_display.h"

#include <QApplication>
#include <QLabel>
#include <QPixmap>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr int kDefaultRounds = 7;
constexpr auto kMapTimeout = std::chrono::seconds(30);
// How long the program runs on after its window shows: a read deferred to the
// first turns of the event loop is still start-up.
constexpr auto kSettle = std::chrono::milliseconds(500);

constexpr const char* kBareWindowFlag = "--bare-window";
constexpr const char* kSimplestViewerFlag = "--simplest-viewer";

// The reference: the least a Qt Widgets program does to show a window of the same
// size and title with some text in it (run as this program with a hidden flag).
int ShowBareWindow()
{
    QWidget window;
    window.setWindowTitle(QStringLiteral("Orlavo"));
    window.resize(546, 397);
    QLabel label(QStringLiteral("Delay in seconds"), &window);
    window.show();
    return QApplication::exec();
}

// The yardstick for showing a picture: the simplest Qt viewer, a label with the
// picture as Qt's own JPEG reader makes it, at its actual size from the top-left.
int ShowSimplestViewer(const char* path)
{
    QLabel label;
    label.setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label.setPixmap(QPixmap(QString::fromLocal8Bit(path)));
    label.show();
    return QApplication::exec();
}

// Reports every open or read of the watched folders and the files directly in them.
class AccessWatch {
public:
    AccessWatch() : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {}
    ~AccessWatch()
    {
        if (fd_ >= 0)
            close(fd_);
    }
    AccessWatch(const AccessWatch&) = delete;
    AccessWatch& operator=(const AccessWatch&) = delete;

    bool Watch(const std::string& folder)
    {
        const int wd = fd_ < 0 ? -1 : inotify_add_watch(fd_, folder.c_str(), IN_OPEN | IN_ACCESS);
        if (wd < 0)
            return false;
        folders_.resize(std::max<std::size_t>(folders_.size(), static_cast<std::size_t>(wd) + 1));
        folders_[static_cast<std::size_t>(wd)] = folder;
        return true;
    }

    // What was opened or read since the last call, one "folder[/name] (open|read)" each.
    std::vector<std::string> Accesses()
    {
        std::vector<std::string> seen;
        alignas(inotify_event) char buffer[4096];
        for (ssize_t got; (got = read(fd_, buffer, sizeof buffer)) > 0;) {
            for (ssize_t at = 0; at < got;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                std::string what = folders_[static_cast<std::size_t>(event->wd)];
                if (event->len > 0)
                    what += std::string("/") + event->name;
                what += event->mask & IN_OPEN ? " (open)" : " (read)";
                seen.push_back(what);
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
        return seen;
    }

private:
    int fd_;
    std::vector<std::string> folders_;
};

// Lists the folder and reads a picture in it, as a control that the watch hears both.
bool WatchHearsAccesses(AccessWatch& watch, const std::string& folder)
{
    if (DIR* listing = opendir(folder.c_str()))
        closedir(listing);
    std::ifstream(folder + "/a.jpg").get();
    const std::vector<std::string> heard = watch.Accesses();
    const auto has = [&heard](const std::string& what) {
        return std::find(heard.begin(), heard.end(), what) != heard.end();
    };
    return has(folder + " (open)") && has(folder + "/a.jpg (open)") && has(folder + "/a.jpg (read)");
}

// A folder holding a few small pictures.
bool MakePictureFolder(const std::string& folder)
{
    if (mkdir(folder.c_str(), 0755) != 0)
        return false;
    const std::vector<unsigned char> picture = MakePhotoJpeg({640, 480, false, false});
    return WriteBytes(folder + "/a.jpg", picture) && WriteBytes(folder + "/b.jpg", picture);
}

int RunStartup(int argc, char** argv)
{
    if (argc >= 2 && !std::strcmp(argv[1], kBareWindowFlag))
        return ShowBareWindow();
    if (argc >= 3 && !std::strcmp(argv[1], kSimplestViewerFlag))
        return ShowSimplestViewer(argv[2]);
    const int rounds = RoundsOption(argc, argv, kDefaultRounds);
    const std::string viewer = ViewerPath();
    if (access(viewer.c_str(), X_OK) != 0) {
        std::fprintf(stderr, "startup: %s not found: build the orlavo target too\n", viewer.c_str());
        return 1;
    }
    ScratchFolder scratch;
    const std::string pictures = scratch.FilePath("pictures"), home = scratch.FilePath("home");
    if (!scratch.IsValid() || !MakePictureFolder(pictures) || !MakePictureFolder(home)
        || !MakePictureFolder(home + "/Pictures")) {
        std::fprintf(stderr, "startup: cannot make the picture folders\n");
        return 1;
    }
    PrivateXServer server;
    if (!server.IsRunning()) {
        std::fprintf(stderr, "startup: Xvfb did not start\n");
        return 1;
    }
    MapWatcher watcher(server.Display());
    AccessWatch accesses;
    if (!watcher.IsConnected() || !accesses.Watch(pictures) || !accesses.Watch(home)
        || !accesses.Watch(home + "/Pictures")) {
        std::fprintf(stderr, "startup: cannot watch the X server or the picture folders\n");
        return 1;
    }
    const std::vector<std::string> environment = EnvironmentWith(
        {"DISPLAY=" + server.Display(), "QT_QPA_PLATFORM=xcb", "HOME=" + home});

    std::printf("load before: %s; %s under Xvfb %s, started in a folder of pictures, HOME a folder of pictures\n",
                LoadAverage().c_str(), viewer.c_str(), server.Display().c_str());
    // Milliseconds from exec to the window mapped; negative when it never was.
    const auto timeStart = [&](std::vector<std::string> command) {
        watcher.Forget();
        const auto start = std::chrono::steady_clock::now();
        const pid_t child = Launch(std::move(command), pictures, environment);
        const bool mapped = child > 0 && watcher.WaitForMapped("Orlavo", start + kMapTimeout);
        const double ms = MillisecondsSince(start);
        if (child > 0) {
            std::this_thread::sleep_for(kSettle);
            Stop(child);
        }
        return mapped ? ms : -1.0;
    };
    std::vector<double> viewerTimes, bareTimes;
    std::vector<std::string> seen;
    int status = 0;
    for (int run = 0; run <= rounds && status == 0; ++run) {  // run 0: the first start, caches as they come
        const double viewerMs = timeStart({viewer});
        for (std::string& access : accesses.Accesses())
            seen.push_back(std::move(access));
        const double bareMs = timeStart({OwnPath(), "startup", kBareWindowFlag});
        if (viewerMs < 0 || bareMs < 0) {
            std::fprintf(stderr, "startup: no window titled \"Orlavo\" was mapped\n");
            status = 1;
        } else if (run == 0) {
            std::printf("first start: viewer %.1f ms, bare Qt window %.1f ms\n", viewerMs, bareMs);
        } else {
            viewerTimes.push_back(viewerMs);
            bareTimes.push_back(bareMs);
        }
    }
    if (!viewerTimes.empty()) {
        const Spread v = SpreadOf(viewerTimes), b = SpreadOf(bareTimes);
        std::printf("exec to window mapped, %zu interleaved starts each, median [min..max]:\n", viewerTimes.size());
        std::printf("  orlavo                          %7.1f ms [%6.1f..%6.1f]\n", v.median, v.min, v.max);
        std::printf("  bare Qt window (this program)   %7.1f ms [%6.1f..%6.1f]\n", b.median, b.min, b.max);
    }
    const bool heard = WatchHearsAccesses(accesses, pictures);
    std::printf("pictures or picture folders opened or read while starting (inotify): %s; control (the "
                "benchmark itself listing the folder and reading a picture) %s\n",
                seen.empty() ? "none" : "", heard ? "heard" : "NOT heard");
    for (const std::string& access : seen)
        std::printf("  %s\n", access.c_str());
    std::printf("load after: %s\n", LoadAverage().c_str());
    return seen.empty() && heard ? status : 1;
}

const BenchmarkRegistration registration(
    "startup", "exec to a mapped window of the real program under Xvfb, no picture or folder read [--rounds N]",
    RunStartup);

}  // namespace
