// Time to a fitted picture: a 24 MP photograph shown fitted in a 1920 x 1080 area,
// from ShowPicture until the scaled picture is drawn, against the same picture
// shown at its actual size (until its full-size bitmap is complete and drawn). The
// fitted view decodes at libjpeg's smallest scale not below the shown size, then
// scales smoothly. Beside them, the decoding alone at full size, at the scale the
// fitted view takes and at 1/8 (the least libjpeg can do: what is left is reading
// the entropy-coded data, which no scale skips).
//
// A second benchmark changes the view of a picture already decoded: Ctrl+F on a
// complete 50 MP photograph shown at its actual size, from the key until the fitted
// picture is settled and painted, and the longest the event loop is held by that
// and by turning; the same on a panorama (22500 x 33300, generated unless a file is
// given).
#include "bench_registry.h"
#include "jpeg_generator.h"
#include "scratch_folder.h"
#include "timing.h"
#include "viewer_display.h"

#include "app/main_window.h"
#include "view/view_modes.h"
#include "browse/show_picture.h"
#include "platform/controls/form_client.h"
#include "platform/controls/t_image.h"
#include "platform/controls/t_scroll_box.h"
#include "platform/failures.h"
#include "platform/files/file_bytes.h"
#include "platform/decoding/bitmap_memory.h"
#include "platform/decoding/decode_job.h"
#include "platform/picture/jpeg_image.h"
#include "platform/decoding/jpeg_scale.h"
#include "platform/decoding/pixel_format.h"

#include <QCoreApplication>
#include <QTimer>

#include <cstdio>
#include <cstring>

namespace {

constexpr int kDefaultRounds = 7;
constexpr double kTarget = 0.3;  // fitted time / full-size time at most
const QSize kArea(1920, 1080);
const QSize kPicture(6000, 4000);

// ShowPicture, the decoding in the background and the paint that puts the
// picture on the screen.
double DisplayUntilDrawn(TfrmMain& window, const std::string& path)
{
    const double elapsed = MillisecondsOf([&] {
        ShowPicture(window, path);
        while (ShownJpeg(window) && !ShownJpeg(window)->IsDecoded())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        window.Image1->repaint();
    });
    QCoreApplication::processEvents();
    return elapsed;
}

// The decoding alone, on this thread, at eighths/8, into fresh bitmap memory.
double DecodeOnly(const std::shared_ptr<const FileBytes>& bytes, int eighths)
{
    return MillisecondsOf([&] {
        const QSize output = JpegScaledSize(kPicture, eighths);
        const QImage::Format format = QImage::Format_RGB888;
        DecodeSettings settings;
        settings.scaleNumerator = eighths;
        settings.scaleDenominator = kJpegScaleDenominator;
        DecodeJob job(bytes, settings,
                      DecodeTarget{AllocateBitmapMemory(output.width(), output.height(), format), output.width(),
                                   output.height(), BitmapBytesPerLine(output.width(), format)},
                      std::uint64_t{1} << 30);
        job.Run();
    });
}

void PrintLine(const char* label, const std::vector<double>& times)
{
    const Spread s = SpreadOf(times);
    std::printf("%-34s %8.1f ms [%6.1f..%6.1f]\n", label, s.median, s.min, s.max);
}

int RunFittedView(int argc, char** argv)
{
    const int rounds = RoundsOption(argc, argv, kDefaultRounds);
    ScratchFolder folder;
    const std::string path = folder.FilePath("photo.jpg");
    std::printf("generating a 24 MP photograph-like baseline JPEG (6000 x 4000, quality 90)...\n");
    std::fflush(stdout);
    if (!folder.IsValid() || !WriteBytes(path, MakePhotoJpeg({kPicture.width(), kPicture.height(), false, false})))
        return 1;
    const auto bytes = std::make_shared<const FileBytes>(ReadPictureFile(path));

    DecidePixelFormatFromScreen();
    TfrmMain window;
    frmMain = &window;
    ShowAndExpose(window);
    // The client area under the toolbar takes the area's size.
    const QSize client = window.Client()->viewport()->size();
    window.resize(window.size() + kArea - client + QSize(0, window.ScrollBox1->y()));
    QCoreApplication::processEvents();

    std::vector<double> fitted, actual, ratios, full, scaled, least;
    QSize drawn;
    int eighths = 8;
    try {
        for (int round = -1; round < rounds; ++round) {  // round -1 warms caches, uncounted
            window.Views->SetView(WindowView::FitToWindow);
            const double fit = DisplayUntilDrawn(window, path);
            drawn = window.Image1->size();
            eighths = JpegScaleNumerator(kPicture, drawn);
            window.Views->SetView(WindowView::ActualSize);
            const double whole = DisplayUntilDrawn(window, path);
            const double decodeFull = DecodeOnly(bytes, 8);
            const double decodeScaled = DecodeOnly(bytes, eighths);
            const double decodeLeast = DecodeOnly(bytes, 1);
            if (round < 0)
                continue;
            fitted.push_back(fit);
            actual.push_back(whole);
            ratios.push_back(fit / whole);
            full.push_back(decodeFull);
            scaled.push_back(decodeScaled);
            least.push_back(decodeLeast);
        }
    } catch (const Exception& failure) {
        std::fprintf(stderr, "fitted: %s\n", failure.message().c_str());
        frmMain = nullptr;
        return 1;
    }
    frmMain = nullptr;

    std::printf("load: %s; %d rounds; drawn at %d x %d in a %d x %d area, decoded at %d/8\n", LoadAverage().c_str(),
                rounds, drawn.width(), drawn.height(), kArea.width(), kArea.height(), eighths);
    PrintLine("viewer: fitted to the area", fitted);
    PrintLine("viewer: actual size (full size)", actual);
    PrintLine("decoding alone: full size", full);
    PrintLine("decoding alone: the fitted scale", scaled);
    PrintLine("decoding alone: 1/8", least);
    const Spread r = SpreadOf(ratios);
    std::printf("fitted / actual size %14.3f    [%6.3f..%6.3f]  (median of each round's ratio; target <= %.1f)\n",
                r.median, r.min, r.max, kTarget);
    std::printf("1/8 / full size, decoding alone: %.3f (the floor of any libjpeg scale)\n",
                SpreadOf(least).median / SpreadOf(full).median);
    return r.median <= kTarget ? 0 : 1;
}

constexpr double kSettledTarget = 100;  // ms from Ctrl+F to the fitted 50 MP picture
constexpr double kStallTarget = 50;     // ms the event loop may be held by a change of view

struct ChangeTimes {
    double settledMs = 0;
    double longestStallMs = 0;
    double windowCpuMs = 0;  // the window's thread's own processor time, paints included
};

// A change of view, then the event loop runs until the views have drawn the
// picture as it will stay; a timer ticking every 2 ms measures how long the loop
// is held between events.
template <typename Change>
ChangeTimes TimeViewChange(TfrmMain& window, Change change)
{
    ChangeTimes times;
    const double cpuStart = ThreadCpuMilliseconds();
    const auto start = std::chrono::steady_clock::now();
    auto lastTick = start;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const auto now = std::chrono::steady_clock::now();
        times.longestStallMs =
            std::max(times.longestStallMs, std::chrono::duration<double, std::milli>(now - lastTick).count());
        lastTick = now;
    });
    ticker.start(2);
    change();
    while (!window.Views->IsSettled())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    window.Image1->repaint();
    times.settledMs = MillisecondsSince(start);
    times.windowCpuMs = ThreadCpuMilliseconds() - cpuStart;
    times.longestStallMs = std::max(times.longestStallMs, MillisecondsSince(lastTick));
    return times;
}

void ShowDecoded(TfrmMain& window, const std::string& path)
{
    ShowPicture(window, path);
    while (ShownJpeg(window) && !ShownJpeg(window)->IsDecoded())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    window.Image1->repaint();
    QCoreApplication::processEvents();
}

// The JPEG with an orientation tag put in after its start marker.
std::vector<unsigned char> WithOrientation(std::vector<unsigned char> jpeg, unsigned char orientation)
{
    const std::vector<unsigned char> app1 = {0xFF, 0xE1, 0, 34, 'E', 'x', 'i', 'f', 0, 0, 'M', 'M', 0, 42, 0, 0, 0, 8,
                                             0, 1, 0x01, 0x12, 0, 3, 0, 0, 0, 1, 0, orientation, 0, 0, 0, 0, 0, 0};
    jpeg.insert(jpeg.begin() + 2, app1.begin(), app1.end());
    return jpeg;
}

const char* OptionValue(int argc, char** argv, const char* name)
{
    for (int i = 0; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], name) == 0)
            return argv[i + 1];
    return nullptr;
}

int RunViewChange(int argc, char** argv)
{
    const int rounds = RoundsOption(argc, argv, 5);
    ScratchFolder folder;
    const std::string photo = folder.FilePath("photo50.jpg");
    std::string panorama = folder.FilePath("panorama.jpg");
    if (const char* given = OptionValue(argc, argv, "--panorama"))
        panorama = given;
    std::printf("generating a 50 MP photograph-like baseline JPEG (8688 x 5792)...\n");
    std::fflush(stdout);
    if (!folder.IsValid() || !WriteBytes(photo, MakePhotoJpeg({8688, 5792, false, false})))
        return 1;
    if (!OptionValue(argc, argv, "--panorama")) {
        std::printf("generating a panorama (22500 x 33300, quality 75)...\n");
        std::fflush(stdout);
        if (!WriteBytes(panorama, WithOrientation(MakePhotoJpeg({22500, 33300, false, false, 75}), 6)))
            return 1;
    }

    DecidePixelFormatFromScreen();
    TfrmMain window;
    frmMain = &window;
    ShowAndExpose(window);
    const QSize client = window.Client()->viewport()->size();
    window.resize(window.size() + kArea - client + QSize(0, window.ScrollBox1->y()));
    QCoreApplication::processEvents();
    ViewModes& views = *window.Views;

    std::vector<double> fitSettled, fitStall, fitCpu, panoramaFit, panoramaFitStall, panoramaFitCpu, panoramaTurn,
        panoramaTurnStall, panoramaTurnCpu;
    try {
        for (int round = -1; round < rounds; ++round) {  // round -1 warms caches, uncounted
            views.SetView(WindowView::ActualSize);
            ShowDecoded(window, photo);
            const ChangeTimes fit = TimeViewChange(window, [&] { views.SetView(WindowView::FitToWindow); });
            if (round >= 0) {
                fitSettled.push_back(fit.settledMs);
                fitStall.push_back(fit.longestStallMs);
                fitCpu.push_back(fit.windowCpuMs);
            }
        }
        // The panorama is decoded once, at its actual size; the fitted view and the
        // turn are made from it each round.
        views.SetView(WindowView::ActualSize);
        views.SetTurnAsCamera(false);
        ShowDecoded(window, panorama);
        for (int round = 0; round < rounds; ++round) {
            views.SetView(WindowView::ActualSize);
            TimeViewChange(window, [] {});
            const ChangeTimes fit = TimeViewChange(window, [&] { views.SetView(WindowView::FitToWindow); });
            panoramaFit.push_back(fit.settledMs);
            panoramaFitStall.push_back(fit.longestStallMs);
            panoramaFitCpu.push_back(fit.windowCpuMs);
            const ChangeTimes turn = TimeViewChange(window, [&] { views.SetTurnAsCamera(!views.TurnsAsCamera()); });
            panoramaTurn.push_back(turn.settledMs);
            panoramaTurnStall.push_back(turn.longestStallMs);
            panoramaTurnCpu.push_back(turn.windowCpuMs);
        }
    } catch (const Exception& failure) {
        std::fprintf(stderr, "view change: %s\n", failure.message().c_str());
        frmMain = nullptr;
        return 1;
    }
    const QSize panoramaSize(ShownJpeg(window) ? ShownJpeg(window)->Width() : 0,
                             ShownJpeg(window) ? ShownJpeg(window)->Height() : 0);
    frmMain = nullptr;

    std::printf("load: %s; %d rounds; %d x %d area; panorama %d x %d\n", LoadAverage().c_str(), rounds, kArea.width(),
                kArea.height(), panoramaSize.width(), panoramaSize.height());
    PrintLine("50 MP: Ctrl+F to settled", fitSettled);
    PrintLine("50 MP: Ctrl+F, longest stall", fitStall);
    PrintLine("50 MP: Ctrl+F, window's thread CPU", fitCpu);
    PrintLine("panorama: Ctrl+F to settled", panoramaFit);
    PrintLine("panorama: Ctrl+F, longest stall", panoramaFitStall);
    PrintLine("panorama: Ctrl+F, window's thread CPU", panoramaFitCpu);
    PrintLine("panorama: turn to settled", panoramaTurn);
    PrintLine("panorama: turn, longest stall", panoramaTurnStall);
    PrintLine("panorama: turn, window's thread CPU", panoramaTurnCpu);
    const bool met = SpreadOf(fitSettled).median <= kSettledTarget && SpreadOf(panoramaFitStall).median <= kStallTarget
                  && SpreadOf(panoramaTurnStall).median <= kStallTarget;
    std::printf("targets: Ctrl+F to settled <= %.0f ms (50 MP), longest stall <= %.0f ms (panorama): %s\n",
                kSettledTarget, kStallTarget, met ? "met" : "missed");
    return met ? 0 : 1;
}

const BenchmarkRegistration viewChange(
    "view-change", "Ctrl+F and turning on a decoded 50 MP picture and a panorama [--rounds N] [--panorama FILE]",
    RunViewChange);

const BenchmarkRegistration registration(
    "fitted", "time to a 24 MP picture fitted in 1920 x 1080 vs its full-size display [--rounds N]", RunFittedView);

}  // namespace
