// The viewer as a user meets it on a screen: the real program under a private X
// server with a window manager, timed from the action (exec, a key) to the
// picture's pixels settled on the screen, read back through shared memory. Exec is
// set beside the simplest Qt viewer's (a label with QPixmap's own JPEG reader). With
// --peers, other viewers are timed the same way in the same rounds.
#include "bench_registry.h"
#include "child_process.h"
#include "scratch_folder.h"
#include "screen_pictures.h"
#include "timing.h"
#include "x_display.h"
#include "x_screen.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kDefaultRounds = 5;
constexpr int kVariants = 3;  // the shown picture, the next one, the one after
// Pixels unchanged this long count as settled; the next action follows then, so
// the viewer has had as long to prepare what comes next.
constexpr auto kQuiet = std::chrono::milliseconds(2000);
constexpr auto kSettleTimeout = std::chrono::seconds(60);
// A window that has not changed at all this long after a key has ignored it.
constexpr auto kUnheededTimeout = std::chrono::seconds(10);
constexpr auto kWindowManagerTimeout = std::chrono::seconds(20);
constexpr auto kWindowGoneTimeout = std::chrono::seconds(10);
constexpr auto kPollPause = std::chrono::milliseconds(4);
// The viewer's toolbar holds text boxes whose cursor blinks: its pixels are left out.
constexpr int kViewerToolbarHeight = 24;
// After a change of view the viewer shows the zoom factor for a second over the
// top middle of the picture area: not the picture, so left out of the comparison
// (the rows and the width of the window's middle it may cover).
constexpr int kZoomLabelRows = 64;
constexpr int kZoomLabelWidth = 260;

const std::vector<PictureKind> kKinds = {
    {"1 MP baseline", 1152, 864, false},      {"12 MP baseline", 4000, 3000, false},
    {"24 MP baseline", 6000, 4000, false},    {"50 MP baseline", 8688, 5792, false},
    {"24 MP progressive", 6000, 4000, true},
};

const std::vector<std::string> kPeers = {"feh", "nsxiv", "qimgv"};

// Set by Ctrl+C or a termination request: the waits give up and everything the
// benchmark started is stopped on the way out.
volatile std::sig_atomic_t interrupted = 0;

void NoteInterruption(int)
{
    interrupted = 1;
}

void StopOnInterruption()
{
    struct sigaction action {};
    action.sa_handler = NoteInterruption;
    sigemptyset(&action.sa_mask);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP})
        sigaction(signal, &action, nullptr);
}

struct Options {
    int rounds = kDefaultRounds;
    bool peers = false;
    std::vector<PictureKind> kinds = kKinds;
};

// A top-level window's inside as last grabbed, with a digest to compare grabs by.
struct Sight {
    std::uint64_t digest = 0;
    Frame frame;
};

// Pixels in `left out` (columns [x0, x1) of rows [0, rows)) do not count.
struct LeftOut {
    int rows = 0;
    int width = 0;
};

std::uint64_t DigestOf(const Frame& frame, LeftOut out)
{
    std::uint64_t digest = 0x9E3779B97F4A7C15ull ^ (static_cast<std::uint64_t>(frame.width) << 32) ^ frame.height;
    const int x0 = (frame.width - out.width) / 2;
    const int x1 = x0 + out.width;
    for (int y = 0; y < frame.height; ++y)
        for (int x = 0; x < frame.width; ++x)
            if (y >= out.rows || x < x0 || x >= x1)
                digest = (digest ^ frame.pixels[static_cast<std::size_t>(y) * frame.width + x]) * 0x100000001B3ull;
    return digest;
}

// One program under test and its top-level window on the screen.
class Subject {
public:
    Subject(XScreen& screen, int hiddenTop, LeftOut leftOut = {})
        : screen_(screen), hiddenTop_(hiddenTop), leftOut_(leftOut)
    {
    }

    // Starts the program; the window it maps next is its own.
    void Start(std::vector<std::string> command, const std::string& folder, const std::vector<std::string>& environment)
    {
        const std::vector<std::uint32_t> clients = screen_.Clients();
        before_ = std::set<std::uint32_t>(clients.begin(), clients.end());
        process_.emplace(std::move(command), folder, environment);
        window_ = 0;
    }
    bool IsRunning() const { return process_ && process_->IsRunning(); }
    ~Subject() { stop(); }
    Subject(const Subject&) = delete;
    Subject& operator=(const Subject&) = delete;
    std::uint32_t Window() const { return window_; }

    // The window's inside now; an empty frame while there is no window.
    Sight Look()
    {
        if (!window_)
            window_ = findWindow();
        Sight sight;
        const std::optional<ScreenRect> inside = window_ ? screen_.InsideOf(window_) : std::nullopt;
        if (!inside || inside->height <= hiddenTop_)
            return sight;
        const ScreenRect shown{inside->x, inside->y + hiddenTop_, inside->width, inside->height - hiddenTop_};
        const std::uint32_t* pixels = screen_.Grab(shown);
        if (!pixels)
            return sight;
        sight.frame.width = shown.width;
        sight.frame.height = shown.height;
        sight.frame.pixels.assign(pixels, pixels + static_cast<std::size_t>(shown.width) * shown.height);
        sight.digest = DigestOf(sight.frame, leftOut_);
        return sight;
    }

private:
    // Stops the program and waits until the window manager has let its window go,
    // so that the server may give its window numbers to the next program.
    void stop()
    {
        process_.reset();
        const Clock::time_point deadline = Clock::now() + kWindowGoneTimeout;
        while (window_ && Clock::now() < deadline) {
            const std::vector<std::uint32_t> clients = screen_.Clients();
            if (std::find(clients.begin(), clients.end(), window_) == clients.end())
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        window_ = 0;
    }

    // The newest listed window of the process (or, for programs that do not say
    // whose they are, the largest new one).
    std::uint32_t findWindow()
    {
        std::uint32_t found = 0;
        long largest = 0;
        for (const std::uint32_t window : screen_.Clients()) {
            // The server hands a new client the window numbers of one that has
            // gone: a number seen before is new when its process says so.
            const int pid = screen_.PidOf(window);
            if (pid > 0 ? pid != process_->Pid() : before_.count(window) > 0)
                continue;
            const std::optional<ScreenRect> inside = screen_.InsideOf(window);
            if (inside && static_cast<long>(inside->width) * inside->height > largest) {
                largest = static_cast<long>(inside->width) * inside->height;
                found = window;
            }
        }
        return found;
    }

    XScreen& screen_;
    int hiddenTop_;
    LeftOut leftOut_;
    std::optional<ChildProcess> process_;
    std::set<std::uint32_t> before_;
    std::uint32_t window_ = 0;
};

using Recogniser = std::function<Recognition(const Frame&)>;

struct Outcome {
    double ms = -1;  // from the action to the last change of the pixels; negative on failure
    Sight settled;
    std::string failure;
};

// Watches the subject's window from `start` until its pixels, changed from
// `before`, have stood still for the quiet time showing what `recognise` accepts.
Outcome WaitUntilSettled(Subject& subject, Clock::time_point start, std::uint64_t before, const Recogniser& recognise)
{
    Outcome outcome;
    std::uint64_t last = before;
    double changedMs = -1;
    Clock::time_point changedAt = start;
    std::uint64_t judged = 0;
    Recognition verdict;
    for (;;) {
        Sight sight = subject.Look();
        const Clock::time_point now = Clock::now();
        if (sight.digest != last) {
            last = sight.digest;
            changedMs = std::chrono::duration<double, std::milli>(now - start).count();
            changedAt = now;
        }
        if (changedMs >= 0 && sight.digest != 0 && now - changedAt >= kQuiet && judged != sight.digest) {
            judged = sight.digest;
            verdict = recognise(sight.frame);
            if (verdict.shown) {
                outcome.ms = changedMs;
                outcome.settled = std::move(sight);
                return outcome;
            }
        }
        if (now - start > kSettleTimeout || (before != 0 && changedMs < 0 && now - start > kUnheededTimeout)) {
            outcome.failure = !subject.Window() ? "no window appeared"
                : changedMs < 0                 ? "the window did not change"
                                                : "the picture was not recognised: " + verdict.detail;
            return outcome;
        }
        if (!subject.IsRunning() || interrupted) {
            outcome.failure = interrupted ? "interrupted" : "the program did not start";
            return outcome;
        }
        std::this_thread::sleep_for(kPollPause);
    }
}

// The figures, by picture kind, measure and program.
class Results {
public:
    void Add(const std::string& kind, const std::string& measure, const std::string& program, const Outcome& outcome)
    {
        Entry& entry = entries_[{kind, measure, program}];
        if (outcome.ms >= 0)
            entry.times.push_back(outcome.ms);
        else {
            ++entry.failures;
            std::fprintf(stderr, "screen: %s, %s, %s: %s\n", kind.c_str(), measure.c_str(), program.c_str(),
                         outcome.failure.c_str());
        }
    }
    bool AnyFailure() const
    {
        for (const auto& [key, entry] : entries_)
            if (entry.failures)
                return true;
        return false;
    }
    void Print(const std::vector<std::string>& kinds) const
    {
        std::printf("%-18s %-44s %-18s %9s  %-19s\n", "picture", "from the action to the picture settled on screen",
                    "program", "median", "[min..max] ms");
        for (const std::string& kind : kinds)
            for (const auto& [key, entry] : entries_) {
                if (std::get<0>(key) != kind)
                    continue;
                const Spread s = SpreadOf(entry.times);
                std::printf("%-18s %-44s %-18s %9.1f  [%.1f..%.1f]  n=%zu%s\n", kind.c_str(),
                            std::get<1>(key).c_str(), std::get<2>(key).c_str(), s.median, s.min, s.max,
                            entry.times.size(), entry.failures ? "  FAILED SOME" : "");
            }
    }

private:
    struct Entry {
        std::vector<double> times;
        int failures = 0;
    };
    std::map<std::tuple<std::string, std::string, std::string>, Entry> entries_;
};

// Orders measures as they happen: std::map sorts names, so number them.
const char* const kExec = "1 exec to the picture";
const char* const kNextActual = "2 next (Page Down) onto a prepared picture";
const char* const kFit = "3 Ctrl+F on the shown picture, to fitted";
const char* const kNextFitted = "4 next onto a prepared picture, fitted";
const char* const kBareWindow = "0 exec to a bare Qt window on screen";

struct Bench {
    XScreen& screen;
    std::vector<std::string> environment;
    Results results;

    Outcome Exec(Subject& subject, std::vector<std::string> command, const std::string& folder,
                 const Recogniser& recognise)
    {
        const Clock::time_point start = Clock::now();
        subject.Start(std::move(command), folder, environment);
        return WaitUntilSettled(subject, start, 0, recognise);
    }

    Outcome Press(Subject& subject, const std::vector<std::uint32_t>& keys, const Sight& before,
                  const Recogniser& recognise)
    {
        screen.Focus(subject.Window());
        const Clock::time_point start = Clock::now();
        screen.PressKeys(keys);
        return WaitUntilSettled(subject, start, before.digest, recognise);
    }

    void Viewer(const PictureKind& kind, const std::vector<ExpectedPicture>& pictures, const std::string& folder)
    {
        const auto actual = [&](int i) -> Recogniser {
            return [&, i](const Frame& frame) { return ShowsAtActualSize(frame, pictures[i]); };
        };
        const auto whole = [&](int i) -> Recogniser {
            return [&, i](const Frame& frame) { return ShowsWhole(frame, pictures[i], pictures); };
        };
        Subject orlavo(screen, kViewerToolbarHeight, {kZoomLabelRows, kZoomLabelWidth});
        const Outcome exec = Exec(orlavo, {ViewerPath(), pictures[0].path}, folder, actual(0));
        results.Add(kind.name, kExec, "orlavo", exec);
        if (exec.ms < 0)
            return;
        // Next is Page Down. A step that fails leaves the picture as it was for the next one.
        int shown = 0;
        Sight sight = exec.settled;
        const auto step = [&](const char* measure, const std::vector<std::uint32_t>& keys, int next, bool fitted) {
            Outcome outcome = Press(orlavo, keys, sight, fitted ? whole(next) : actual(next));
            results.Add(kind.name, measure, "orlavo", outcome);
            if (outcome.ms >= 0) {
                shown = next;
                sight = std::move(outcome.settled);
            }
        };
        step(kNextActual, {keysym::kPageDown}, 1, false);
        step(kFit, {keysym::kControl, keysym::kF}, shown, true);
        step(kNextFitted, {keysym::kPageDown}, shown + 1, true);
    }

    // The yardstick for exec: the simplest Qt viewer, started the same way on the same picture.
    void SimplestViewer(const PictureKind& kind, const std::vector<ExpectedPicture>& pictures, const std::string& folder)
    {
        Subject simplest(screen, 0);
        results.Add(kind.name, kExec, "simplest Qt viewer",
                    Exec(simplest, {OwnPath(), "startup", "--simplest-viewer", pictures[0].path}, folder,
                         [&](const Frame& frame) { return ShowsAtActualSize(frame, pictures[0]); }));
    }

    void Peer(const std::string& peer, const PictureKind& kind, const std::vector<ExpectedPicture>& pictures,
              const std::string& folder)
    {
        const auto whole = [&](int i) -> Recogniser {
            return [&, i](const Frame& frame) { return ShowsWhole(frame, pictures[i], pictures); };
        };
        Subject subject(screen, 0);
        // Each shows the whole picture: feh scaled down to the screen, nsxiv fitted
        // in its window without its status bar, qimgv fitted in its window.
        std::vector<std::string> command = peer == "feh" ? std::vector<std::string>{"feh", "--scale-down"}
            : peer == "nsxiv"                            ? std::vector<std::string>{"nsxiv", "-b"}
                                                         : std::vector<std::string>{"qimgv"};
        command.push_back(pictures[0].path);
        const Outcome exec = Exec(subject, command, folder, whole(0));
        results.Add(kind.name, kExec, peer, exec);
        if (peer == "qimgv" && exec.ms >= 0)
            results.Add(kind.name, kNextFitted, peer, Press(subject, {keysym::kRight}, exec.settled, whole(1)));
    }

    void BareWindow()
    {
        Subject bare(screen, 0);
        const Outcome outcome =
            Exec(bare, {OwnPath(), "startup", "--bare-window"}, "/", [](const Frame&) { return Recognition{true, {}}; });
        results.Add("(no picture)", kBareWindow, "Qt", outcome);
    }
};

bool ParseOptions(int argc, char** argv, Options& options)
{
    options.rounds = RoundsOption(argc, argv, kDefaultRounds);
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--peers"))
            options.peers = true;
        else if (!std::strcmp(argv[i], "--rounds"))
            ++i;
        else if (!std::strcmp(argv[i], "--pictures") && i + 1 < argc) {
            // A comma-separated list of megapixel counts, "24p" for the progressive one.
            std::string wanted = ",";
            wanted.append(argv[++i]).push_back(',');
            options.kinds.clear();
            for (const PictureKind& kind : kKinds) {
                std::string tag = ",";
                tag.append(std::to_string((kind.width * kind.height + 500000) / 1000000))
                    .append(kind.progressive ? "p," : ",");
                if (wanted.find(tag) != std::string::npos)
                    options.kinds.push_back(kind);
            }
        } else {
            std::fprintf(stderr, "screen: unknown option %s\n", argv[i]);
            return false;
        }
    }
    return !options.kinds.empty();
}

// Installs the peers that are missing with apt-get; returns those that are there.
std::vector<std::string> PreparePeers()
{
    std::string missing;
    for (const std::string& peer : kPeers)
        if (FindOnPath(peer).empty())
            missing += " " + peer;
    if (!missing.empty()) {
        std::printf("installing the peers%s with apt-get (not part of Orlavo's set-up)\n", missing.c_str());
        std::fflush(stdout);
        const std::string command = "DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends"
            + missing + " >&2";
        if (std::system(command.c_str()) != 0)
            std::fprintf(stderr, "screen: apt-get could not install%s; the missing peers are left out\n",
                         missing.c_str());
    }
    std::vector<std::string> present;
    for (const std::string& peer : kPeers)
        if (!FindOnPath(peer).empty())
            present.push_back(peer);
    return present;
}

int RunScreen(int argc, char** argv)
{
    Options options;
    if (!ParseOptions(argc, argv, options)) {
        std::fprintf(stderr, "usage: orlavo_bench screen [--rounds N] [--peers] [--pictures 1,12,24,50,24p]\n");
        return 2;
    }
    const std::string viewer = ViewerPath();
    if (access(viewer.c_str(), X_OK) != 0) {
        std::fprintf(stderr, "screen: %s not found: build the orlavo target too\n", viewer.c_str());
        return 1;
    }
    for (const char* tool : {"Xvfb", "openbox"})
        if (FindOnPath(tool).empty()) {
            std::fprintf(stderr, "screen: %s not found: install the %s package (scripts/setup does)\n", tool,
                         !std::strcmp(tool, "Xvfb") ? "xvfb" : "openbox");
            return 1;
        }
    const std::vector<std::string> peers = options.peers ? PreparePeers() : std::vector<std::string>{};
    StopOnInterruption();

    ScratchFolder scratch;
    const std::string home = scratch.FilePath("home"), managerHome = scratch.FilePath("openbox-home");
    if (!scratch.IsValid() || mkdir(home.c_str(), 0700) != 0 || mkdir(managerHome.c_str(), 0700) != 0) {
        std::fprintf(stderr, "screen: cannot make the scratch folders\n");
        return 1;
    }
    PrivateXServer server;
    if (!server.IsRunning()) {
        std::fprintf(stderr, "screen: Xvfb did not start\n");
        return 1;
    }
    XScreen screen(server.Display());
    if (!screen.Problem().empty()) {
        std::fprintf(stderr, "screen: %s\n", screen.Problem().c_str());
        return 1;
    }
    const std::vector<std::string> unsetXdg = {"XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME",
                                               "XDG_RUNTIME_DIR", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"};
    ChildProcess manager({"openbox"}, managerHome,
                         EnvironmentWith({"DISPLAY=" + server.Display(), "HOME=" + managerHome}, unsetXdg));
    const Clock::time_point managerDeadline = Clock::now() + kWindowManagerTimeout;
    while (manager.IsRunning() && !screen.WindowManagerPresent() && Clock::now() < managerDeadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (!screen.WindowManagerPresent()) {
        std::fprintf(stderr, "screen: openbox did not take charge of the screen\n");
        return 1;
    }
    screen.MovePointer(1, 1);  // out of the way of every window's hover effects

    std::printf("making the pictures (3 variants each: %zu kinds)...\n", options.kinds.size());
    std::fflush(stdout);
    std::vector<std::vector<ExpectedPicture>> pictures;
    std::vector<std::string> folders, kindNames;
    for (const PictureKind& kind : options.kinds) {
        if (interrupted)
            return 1;
        folders.push_back(scratch.FilePath("pictures-" + std::to_string(folders.size())));
        kindNames.push_back(kind.name);
        if (mkdir(folders.back().c_str(), 0755) != 0) {
            std::fprintf(stderr, "screen: cannot make a picture folder\n");
            return 1;
        }
        pictures.push_back(WritePictureVariants(kind, folders.back(), kVariants, 1280, 1024));
        if (pictures.back().empty()) {
            std::fprintf(stderr, "screen: cannot write the pictures\n");
            return 1;
        }
    }

    Bench bench{screen,
                EnvironmentWith({"DISPLAY=" + server.Display(), "HOME=" + home, "QT_QPA_PLATFORM=xcb"},
                                {"XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME", "WAYLAND_DISPLAY"}),
                {}};
    std::printf("load before: %s; Xvfb %s 1280x1024x24 with openbox; pixels unchanged for %lld ms count as "
                "settled; %d rounds%s\n",
                LoadAverage().c_str(), server.Display().c_str(), static_cast<long long>(kQuiet.count()),
                options.rounds, options.peers ? ", peers interleaved" : "");
    std::fflush(stdout);
    {
        // A first start of each program, left out of the figures: caches as they come.
        Bench warmUp{screen, bench.environment, {}};
        warmUp.BareWindow();
        warmUp.Viewer(options.kinds.front(), pictures.front(), folders.front());
        warmUp.SimplestViewer(options.kinds.front(), pictures.front(), folders.front());
        for (const std::string& peer : peers)
            warmUp.Peer(peer, options.kinds.front(), pictures.front(), folders.front());
    }
    for (int round = 1; round <= options.rounds && !interrupted; ++round) {
        bench.BareWindow();
        for (std::size_t k = 0; k < options.kinds.size() && !interrupted; ++k) {
            bench.Viewer(options.kinds[k], pictures[k], folders[k]);
            bench.SimplestViewer(options.kinds[k], pictures[k], folders[k]);
            for (const std::string& peer : peers)
                bench.Peer(peer, options.kinds[k], pictures[k], folders[k]);
        }
        std::printf("round %d of %d done, load %s\n", round, options.rounds, LoadAverage().c_str());
        std::fflush(stdout);
    }
    kindNames.insert(kindNames.begin(), "(no picture)");
    bench.results.Print(kindNames);
    std::printf("load after: %s\n", LoadAverage().c_str());
    return bench.results.AnyFailure() ? 1 : 0;
}

const BenchmarkRegistration registration(
    "screen",
    "action to the picture's pixels on a private Xvfb screen with openbox [--rounds N] [--pictures 1,12,24,50,24p] "
    "[--peers: also feh, nsxiv, qimgv, installed with apt-get if missing; not part of the set-up]",
    RunScreen);

}  // namespace
