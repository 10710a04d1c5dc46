/*
 * Measures how long a picture takes to reach the screen through the real event loop. The window
 * must be exposed first, since a hidden control has no visible rows to wait for. One repaint
 * follows ShowPicture at once, and a second only if the decoder had not yet reached the last
 * visible row.
 */
#include "viewer_display.h"

#include "timing.h"

#include "app/main_window.h"
#include "browse/show_picture.h"
#include "platform/controls/t_image.h"
#include "platform/picture/jpeg_image.h"

#include <QCoreApplication>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <chrono>

void ShowAndExpose(TfrmMain& window)
{
    window.show();
    while (!window.windowHandle() || !window.windowHandle()->isExposed())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QCoreApplication::processEvents();
}

const TJPEGImage* ShownJpeg(const TfrmMain& window)
{
    return window.Image1->Picture().Jpeg();
}

// The event loop waits for events as the program's would; a timer ticking every
// 2 ms measures how long the loop is held between them.
DisplayTimes DisplayAndWait(TfrmMain& window, const std::string& path)
{
    const auto start = std::chrono::steady_clock::now();
    DisplayTimes times;
    // Starting from the call itself makes the time ShowPicture blocks count as a stall.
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
    ShowPicture(window, path);
    window.Image1->repaint();
    const TJPEGImage* shown = ShownJpeg(window);
    // bottom() is inclusive: rows 0 to 1079 give 1080.
    const int visibleRows = window.Image1->visibleRegion().boundingRect().bottom() + 1;
    bool visible = !shown || shown->RowsDecoded() >= visibleRows;
    if (visible)
        times.visibleMs = MillisecondsSince(start);
    // The ticker also wakes this wait, so the decoder's progress is checked even when no other
    // event comes.
    while (shown && !shown->IsDecoded()) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        if (!visible && shown->RowsDecoded() >= visibleRows) {
            window.Image1->repaint();
            visible = true;
            times.visibleMs = MillisecondsSince(start);
        }
    }
    times.completeMs = MillisecondsSince(start);
    // Counts the gap since the last tick; if the loop never ran, that is the whole time.
    const auto now = std::chrono::steady_clock::now();
    times.longestStallMs =
        std::max(times.longestStallMs, std::chrono::duration<double, std::milli>(now - lastTick).count());
    return times;
}
