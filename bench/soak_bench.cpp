// A long slideshow: ticks at the shortest interval over a folder of a few
// pictures, each one shown and decoded, with the resident memory before and after.
#include "bench_registry.h"

#include "app/main_window.h"
#include "browse/core/picture_list.h"
#include "browse/show_picture.h"
#include "platform/controls/t_image.h"
#include "platform/controls/t_timer.h"

#include <QEventLoop>
#include <QImage>
#include <QTemporaryDir>
#include <QCoreApplication>
#include <cstdio>
#include <unistd.h>

namespace {

constexpr int kTicks = 10000;
constexpr int kWarmUpTicks = 200;

// The first two fields of statm are the total and the resident size, in pages; with pages of 4
// KiB, 2560 resident pages give 10240 KiB. The result is 0 when the file cannot be read.
long residentKiB()
{
    long pages = 0, resident = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(statm);
    }
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

int runSoak(int, char**)
{
    QTemporaryDir folder;
    for (int i = 0; i < 4; ++i) {
        // The widths are 320, 384, 448 and 512, so successive bitmaps differ in size.
        QImage picture(320 + 64 * i, 240, QImage::Format_RGB32);
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                picture.setPixel(x, y, qRgb(x * 255 / picture.width(), y, (x ^ y) & 0xFF));
        picture.save(folder.filePath(QString("slide%1.jpg").arg(i)), "JPG", 90);
    }

    TfrmMain window;
    frmMain = &window;
    window.show();
    QCoreApplication::processEvents();
    PictureFiles->Clear();
    for (int i = 0; i < 4; ++i)
        PictureFiles->Add(folder.filePath(QString("slide%1.jpg").arg(i)).toStdString());
    PictureIndex = 1;

    // Count each tick and paint after it, as the event loop would.
    int ticks = 0;
    long startKiB = 0;
    QEventLoop loop;
    // Has to be a copy: OnTimer is replaced next, and a reference would make the new handler call
    // itself.
    const std::function<void()> tick = window.Timer1->OnTimer;
    window.Timer1->OnTimer = [&] {
        tick();
        window.Image1->repaint();
        // The reported growth covers the 9,800 ticks after this point, leaving out what the first
        // ones allocate once.
        if (++ticks == kWarmUpTicks)
            startKiB = residentKiB();
        if (ticks == kTicks)
            loop.quit();
    };
    window.Timer1->SetInterval(1);
    window.Timer1->SetEnabled(true);
    loop.exec();
    // The handler refers to locals that are destroyed before the window and its timer, so the
    // timer must be off before the function ends.
    window.Timer1->SetEnabled(false);
    const long endKiB = residentKiB();
    // The global must not go on pointing at a window on this stack.
    frmMain = nullptr;

    std::printf("ticks %d (resident memory taken after %d warm-up ticks)\n", kTicks, kWarmUpTicks);
    std::printf("resident at start %ld KiB, at end %ld KiB, growth %ld KiB\n", startKiB, endKiB, endKiB - startKiB);
    return 0;
}

BenchmarkRegistration soak("soak", "10,000 slideshow ticks at the shortest interval: resident memory", runSoak);

}  // namespace
