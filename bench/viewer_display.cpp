#include "viewer_display.h"

#include "timing.h"

#include "app/main_window.h"
#include "browse/show_picture.h"
#include "platform/controls/t_image.h"
#include "platform/picture/jpeg_image.h"

#include <QCoreApplication>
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

DisplayTimes DisplayAndWait(TfrmMain& window, const std::string& path)
{
    const auto start = std::chrono::steady_clock::now();
    DisplayTimes times;
    auto stalled = [&](auto&& work) { times.longestStallMs = std::max(times.longestStallMs, MillisecondsOf(work)); };
    stalled([&] {
        ShowPicture(window, path);
        window.Image1->repaint();
    });
    const auto* shown = dynamic_cast<const TJPEGImage*>(window.Image1->Picture().Graphic());
    const int visibleRows = std::min(window.Image1->height(), shown ? shown->Height() : 0);
    bool visible = !shown || shown->RowsDecoded() >= visibleRows;
    if (visible)
        times.visibleMs = MillisecondsSince(start);
    while (shown && !shown->IsDecoded()) {
        stalled([] { QCoreApplication::processEvents(QEventLoop::AllEvents, 1); });
        if (!visible && shown->RowsDecoded() >= visibleRows) {
            stalled([&] { window.Image1->repaint(); });
            visible = true;
            times.visibleMs = MillisecondsSince(start);
        }
    }
    if (!visible) {
        window.Image1->repaint();
        times.visibleMs = MillisecondsSince(start);
    }
    times.completeMs = MillisecondsSince(start);
    return times;
}
