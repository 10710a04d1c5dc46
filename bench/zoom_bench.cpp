// Zooming a shown picture in a 1920 x 1080 client area.
//
// A zoom step on a decoded 24 MP photograph: from the key (+ or -, through Qt's
// own key handling, as a user presses it) until the window has repainted, at every
// step from 100 % up to 1600 % and back down to 12.5 %. Steps down make a smooth
// picture in the background after the repaint: the time until it is settled is
// shown beside. Target: every step repaints within 16 ms (one frame at 60 Hz).
//
// A step that needs a finer decoding: the photograph shown fitted (decoded at a
// reduced scale), then + until the scale grows; from the key until the repaint,
// which shows the coarser picture enlarged, and until the finer one is settled.
//
// Resident memory of a decoded 50 MP photograph at 800 % against 100 %, after
// each is drawn and settled, with the view in the middle of the picture: only the
// part in view is scaled, so the target is at most 16 MiB more.
#include "bench_registry.h"
#include "jpeg_generator.h"
#include "resident_memory.h"
#include "scratch_folder.h"
#include "timing.h"
#include "viewer_display.h"

#include "app/main_window.h"
#include "browse/show_picture.h"
#include "platform/controls/form_client.h"
#include "platform/controls/t_image.h"
#include "platform/decoding/pixel_format.h"
#include "platform/failures.h"
#include "platform/picture/jpeg_image.h"
#include "view/view_modes.h"
#include "view/zoom_steps.h"

#include <QApplication>
#include <QScrollBar>
#include <QTest>

#include <cstdio>

namespace {

constexpr double kStepTargetMs = 16;
constexpr double kMemoryTargetMiB = 16;
const QSize kArea(1920, 1080);

void Settle(TfrmMain& window)
{
    while (ShownJpeg(window) && !ShownJpeg(window)->IsDecoded())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    while (!window.Views->IsSettled())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    window.repaint();
    QCoreApplication::processEvents();
}

void ShowSettled(TfrmMain& window, const std::string& path)
{
    ShowPicture(window, path);
    Settle(window);
}

// A window with a client area of kArea under its toolbar, shown and active.
void PrepareWindow(TfrmMain& window)
{
    frmMain = &window;
    ShowAndExpose(window);
    const QSize client = window.Client()->FullSize();
    window.resize(window.size() + kArea - client + QSize(0, 24));
    QApplication::setActiveWindow(&window);
    QCoreApplication::processEvents();
}

// The window's thread's own processor time of the last KeyToRepaint: on a shared
// machine the wall-clock time also holds the time spent waiting for a core.
double lastStepCpuMs = 0;

enum class Zoom { In, Out };

// From a zoom key until the window has repainted. The keys are those that zoom
// wherever the focus is: "=" and Ctrl+"-" (the delay box, which has the focus at
// start, takes "+" and "-" as signs).
double KeyToRepaint(TfrmMain& window, Zoom zoom)
{
    const double before = window.Views->ZoomFactor();
    const Elapsed elapsed = ElapsedOf([&] {
        QWidget* focus = QApplication::focusWidget() ? QApplication::focusWidget() : &window;
        if (zoom == Zoom::In)
            QTest::keyClick(focus, Qt::Key_Equal);
        else
            QTest::keyClick(focus, Qt::Key_Minus, Qt::ControlModifier);
        window.repaint();
    });
    if (window.Views->ZoomFactor() == before)
        throw Exception("a zoom key did not zoom");
    lastStepCpuMs = elapsed.cpu;
    return elapsed.wall;
}

double SettledAfter(TfrmMain& window)
{
    return MillisecondsOf([&] { Settle(window); });
}

// The view in the middle of the picture.
void ToTheMiddle(TfrmMain& window)
{
    for (QScrollBar* bar : {window.Client()->horizontalScrollBar(), window.Client()->verticalScrollBar()})
        bar->setValue(bar->maximum() / 2);
}

struct MemoryFigures {
    long atActualKiB = 0;
    long atEightKiB = 0;
};

MemoryFigures MeasureMemory(TfrmMain& window, const std::string& path)
{
    window.Views->SetView(WindowView::ActualSize);
    ShowSettled(window, path);
    ToTheMiddle(window);
    Settle(window);
    MemoryFigures figures;
    figures.atActualKiB = ResidentKiB();
    while (window.Views->ZoomFactor() < 8)
        KeyToRepaint(window, Zoom::In);
    ToTheMiddle(window);
    Settle(window);
    figures.atEightKiB = ResidentKiB();
    return figures;
}

void PrintSteps(const char* label, const std::vector<double>& times)
{
    const Spread s = SpreadOf(times);
    std::printf("%-40s %8.1f ms [%6.1f..%6.1f]\n", label, s.median, s.min, s.max);
}

int RunZoom(int argc, char** argv)
{
    const int rounds = RoundsOption(argc, argv, 5);
    ScratchFolder folder;
    const std::string photo24 = folder.FilePath("photo24.jpg");
    const std::string photo50 = folder.FilePath("photo50.jpg");
    std::printf("generating 24 MP (6000 x 4000) and 50 MP (8688 x 5792) photograph-like baseline JPEGs...\n");
    std::fflush(stdout);
    if (!folder.IsValid() || !WriteBytes(photo24, MakePhotoJpeg({6000, 4000, false, false}))
        || !WriteBytes(photo50, MakePhotoJpeg({8688, 5792, false, false})))
        return 1;

    DecidePixelFormatFromScreen();
    TfrmMain window;
    PrepareWindow(window);
    ViewModes& views = *window.Views;

    // Each step, by its factor after the key: times over the rounds.
    std::vector<std::pair<double, std::vector<double>>> steps;
    std::vector<std::pair<double, std::vector<double>>> settled;
    std::vector<std::pair<double, std::vector<double>>> cpu;
    std::vector<double> all, allCpu, finerKey, finerCpu, finerSettled;
    MemoryFigures memory;
    int finerFrom = 0, finerTo = 0;
    try {
        // Memory first, while the process holds nothing else.
        memory = MeasureMemory(window, photo50);

        views.SetView(WindowView::ActualSize);
        ShowSettled(window, photo24);
        for (int round = -1; round < rounds; ++round) {  // round -1 warms caches, uncounted
            views.SetView(WindowView::ActualSize);
            ToTheMiddle(window);
            Settle(window);
            std::size_t at = 0;
            const auto record = [&](Zoom zoom) {
                const double ms = KeyToRepaint(window, zoom);
                const double ownMs = lastStepCpuMs;
                const double settle = SettledAfter(window);
                if (round < 0)
                    return;
                if (steps.size() <= at) {
                    steps.push_back({views.ZoomFactor(), {}});
                    settled.push_back({views.ZoomFactor(), {}});
                    cpu.push_back({views.ZoomFactor(), {}});
                }
                steps[at].second.push_back(ms);
                settled[at].second.push_back(settle);
                cpu[at].second.push_back(ownMs);
                all.push_back(ms);
                allCpu.push_back(ownMs);
                ++at;
            };
            while (views.ZoomFactor() < LargestZoom())
                record(Zoom::In);
            while (views.ZoomFactor() > SmallestZoom())
                record(Zoom::Out);
        }

        // A step that needs a finer decoding than the fitted picture's.
        for (int round = -1; round < rounds; ++round) {
            views.SetView(WindowView::FitToWindow);
            ShowSettled(window, photo24);
            const int fitted = ShownJpeg(window)->DecodeScale();
            double ms = 0, ownMs = 0;
            while (ShownJpeg(window)->DecodeScale() == fitted && views.ZoomFactor() < LargestZoom()) {
                ms = KeyToRepaint(window, Zoom::In);
                ownMs = lastStepCpuMs;
                if (ShownJpeg(window)->DecodeScale() == fitted)
                    Settle(window);
            }
            const double settle = SettledAfter(window);
            finerFrom = fitted;
            finerTo = ShownJpeg(window)->DecodeScale();
            if (round < 0)
                continue;
            finerKey.push_back(ms);
            finerCpu.push_back(ownMs);
            finerSettled.push_back(ms + settle);
        }
    } catch (const Exception& failure) {
        std::fprintf(stderr, "zoom: %s\n", failure.message().c_str());
        frmMain = nullptr;
        return 1;
    }
    frmMain = nullptr;

    std::printf("load: %s; %d rounds; %d x %d client area; platform %s\n", LoadAverage().c_str(), rounds,
                kArea.width(), kArea.height(), qPrintable(QGuiApplication::platformName()));
    std::printf("24 MP at actual size, one step at a time: key to repaint (wall clock; the window's thread's\n"
                "processor time), then to settled (a smooth picture made in the background)\n");
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const Spread key = SpreadOf(steps[i].second);
        const Spread settle = SpreadOf(settled[i].second);
        std::printf("  to %-9s %8.1f ms [%6.1f..%6.1f]  cpu %6.1f ms   settled after %7.1f ms\n",
                    qPrintable(ZoomText(steps[i].first)), key.median, key.min, key.max,
                    SpreadOf(cpu[i].second).median, settle.median);
    }
    PrintSteps("every step: key to repaint", all);
    PrintSteps("every step: window's thread's cpu", allCpu);
    std::printf("fitted (decoded at %d/8), + until decoded at %d/8:\n", finerFrom, finerTo);
    PrintSteps("  key to repaint (coarser enlarged)", finerKey);
    PrintSteps("  the same, window's thread's cpu", finerCpu);
    PrintSteps("  key to the finer picture settled", finerSettled);
    const double grownMiB = (memory.atEightKiB - memory.atActualKiB) / 1024.0;
    std::printf("50 MP resident memory: %.1f MiB at 100 %%, %.1f MiB at 800 %% (%+.1f MiB; target <= %+.0f MiB)\n",
                memory.atActualKiB / 1024.0, memory.atEightKiB / 1024.0, grownMiB, kMemoryTargetMiB);
    const double worstMedian = [&] {
        double worst = 0;
        for (const auto& step : steps)
            worst = std::max(worst, SpreadOf(step.second).median);
        return worst;
    }();
    const bool met = worstMedian <= kStepTargetMs && SpreadOf(finerKey).median <= kStepTargetMs
                  && grownMiB <= kMemoryTargetMiB;
    std::printf("targets: each step's median key to repaint <= %.0f ms (worst %.1f ms), finer decoding's step "
                "<= %.0f ms, memory at 800 %% <= %+.0f MiB: %s\n",
                kStepTargetMs, worstMedian, kStepTargetMs, kMemoryTargetMiB, met ? "met" : "missed");
    return met ? 0 : 1;
}

const BenchmarkRegistration registration(
    "zoom", "zoom steps on a decoded 24 MP picture (key to repaint), memory at 800 % on 50 MP [--rounds N]",
    RunZoom);

}  // namespace
