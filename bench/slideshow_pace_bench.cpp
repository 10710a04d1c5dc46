// A slideshow at 1 second over 24 and 50 MP photographs (baseline and progressive),
// at actual size and fitted: how many of the pictures it steps away from were on
// the screen complete when their successor's tick ran. Each tick compares the
// window's pixels (the backing store the screen shows) over the picture area with
// the shown picture's decoded bitmap at a grid of points; a picture still
// decoding, or drawn only in part, counts as not shown.
#include "bench_registry.h"
#include "jpeg_generator.h"
#include "scratch_folder.h"
#include "timing.h"
#include "viewer_display.h"

#include "app/main_window.h"
#include "browse/core/picture_list.h"
#include "platform/controls/form_client.h"
#include "platform/controls/t_image.h"
#include "platform/controls/t_timer.h"
#include "platform/picture/jpeg_image.h"
#include "view/view_modes.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr int kDefaultPasses = 2;
constexpr int kGrid = 8;          // sample points per side
constexpr int kTolerance = 40;    // per channel, against the mean of the bitmap's pixels under a sample
// Smooth scaling weighs the pixels under a sample otherwise than a plain mean does:
// a few points of fine texture may miss; a picture not drawn misses nearly all.
constexpr int kMatchesNeeded = kGrid * kGrid * 7 / 8;
const QSize kArea(1280, 800);

struct Photo {
    const char* name;
    GeneratedJpeg recipe;
};

const Photo kPhotos[] = {
    {"24mp.jpg", {6000, 4000, false, false, 90}},
    {"24mp-progressive.jpg", {6000, 4000, true, false, 90}},
    {"50mp.jpg", {8660, 5773, false, false, 90}},
    {"50mp-progressive.jpg", {8660, 5773, true, false, 90}},
};

QRgb MeanOver(const QImage& bitmap, const QRect& box)
{
    const QRect inside = box & bitmap.rect();
    if (inside.isEmpty())
        return 0;
    long red = 0, green = 0, blue = 0;
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const QRgb pixel = bitmap.pixel(x, y);
            red += qRed(pixel);
            green += qGreen(pixel);
            blue += qBlue(pixel);
        }
    const long count = long(inside.width()) * inside.height();
    return qRgb(int(red / count), int(green / count), int(blue / count));
}

bool Near(QRgb a, QRgb b)
{
    return std::abs(qRed(a) - qRed(b)) <= kTolerance && std::abs(qGreen(a) - qGreen(b)) <= kTolerance
        && std::abs(qBlue(a) - qBlue(b)) <= kTolerance;
}

// Whether the screen shows the shown picture whole: its decoding has ended and, at
// the points of a grid over the visible picture area, the screen's pixel matches
// the bitmap's pixels under it (scaled as the area shows them).
bool ShownCompleteOnScreen(const TfrmMain& window)
{
    const TJPEGImage* jpeg = ShownJpeg(window);
    if (!jpeg || !jpeg->IsDecoded())
        return false;
    const QImage& bitmap = jpeg->Bitmap();
    TImage& image = *window.Image1;
    const QRect visible = image.visibleRegion().boundingRect();
    if (bitmap.isNull() || visible.isEmpty())
        return false;
    const QPoint origin = image.mapTo(&window, visible.topLeft());
    const QImage screen = QGuiApplication::primaryScreen()
                              ->grabWindow(window.winId(), origin.x(), origin.y(), visible.width(), visible.height())
                              .toImage();
    if (screen.size() != visible.size())
        return false;
    // The picture area shows the bitmap over its whole size (actual size: one to one).
    const double sx = double(bitmap.width()) / image.width();
    const double sy = double(bitmap.height()) / image.height();
    int matches = 0;
    for (int gy = 0; gy < kGrid; ++gy)
        for (int gx = 0; gx < kGrid; ++gx) {
            const int x = (visible.width() - 1) * gx / (kGrid - 1);
            const int y = (visible.height() - 1) * gy / (kGrid - 1);
            const QPoint at = visible.topLeft() + QPoint(x, y);
            const QRect under(int(at.x() * sx), int(at.y() * sy), std::max(1, int(sx)), std::max(1, int(sy)));
            matches += Near(screen.pixel(x, y), MeanOver(bitmap, under)) ? 1 : 0;
        }
    return matches >= kMatchesNeeded;
}

struct PaceResult {
    int ticks = 0;
    int complete = 0;
    double secondsPerTick = 0;
};

// Runs the show from the first picture for `ticks` ticks and judges, at each, the
// picture it is about to step away from.
PaceResult RunShow(TfrmMain& window, int ticks)
{
    PaceResult result;
    PictureIndex = 0;
    QEventLoop loop;
    QElapsedTimer clock;
    const std::function<void()> tick = window.Timer1->OnTimer;
    window.Timer1->OnTimer = [&] {
        if (result.ticks > 0 && ShownCompleteOnScreen(window))
            ++result.complete;
        if (result.ticks == ticks) {
            loop.quit();
            return;
        }
        if (result.ticks == 0)
            clock.start();
        ++result.ticks;
        tick();
    };
    window.Timer1->SetInterval(1000);
    window.Timer1->SetEnabled(true);
    loop.exec();
    window.Timer1->SetEnabled(false);
    window.Timer1->OnTimer = tick;
    result.secondsPerTick = clock.elapsed() / 1000.0 / ticks;
    return result;
}

int RunSlideshowPace(int argc, char** argv)
{
    const int passes = RoundsOption(argc, argv, kDefaultPasses);
    ScratchFolder folder;
    if (!folder.IsValid())
        return 1;
    std::printf("generating 24 and 50 MP photograph-like JPEGs, baseline and progressive...\n");
    std::fflush(stdout);
    for (const Photo& photo : kPhotos)
        if (!WriteBytes(folder.FilePath(photo.name), MakePhotoJpeg(photo.recipe)))
            return 1;

    TfrmMain window;
    frmMain = &window;
    ShowAndExpose(window);
    const QSize client = window.Client()->viewport()->size();
    window.resize(window.size() + kArea - client);
    QCoreApplication::processEvents();
    PictureFiles->Clear();
    for (const Photo& photo : kPhotos)
        PictureFiles->Add(folder.FilePath(photo.name));

    const int ticks = passes * int(std::size(kPhotos));
    std::printf("load: %s; delay 1 s; %d ticks per view\n", LoadAverage().c_str(), ticks);
    bool met = true;
    for (const WindowView view : {WindowView::ActualSize, WindowView::FitToWindow}) {
        window.Views->SetView(view);
        const PaceResult r = RunShow(window, ticks);
        const double ratio = double(r.complete) / r.ticks;
        met = met && r.complete == r.ticks;
        std::printf("%-14s pictures complete on screen / ticks: %d / %d = %.2f (target 1.00); %.2f s per tick\n",
                    view == WindowView::ActualSize ? "actual size" : "fit to window", r.complete, r.ticks, ratio,
                    r.secondsPerTick);
        std::fflush(stdout);
    }
    frmMain = nullptr;
    return met ? 0 : 1;
}

const BenchmarkRegistration registration(
    "pace", "slideshow at 1 s over 24 and 50 MP photographs: pictures complete on screen per tick [--rounds N passes]",
    RunSlideshowPace);

}  // namespace
