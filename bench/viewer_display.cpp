#include "viewer_display.h"

#include "app/main_window.h"
#include "browse/show_picture.h"
#include "platform/controls/t_image.h"

#include <QCoreApplication>
#include <QWindow>

void ShowAndExpose(TfrmMain& window)
{
    window.show();
    while (!window.windowHandle() || !window.windowHandle()->isExposed())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QCoreApplication::processEvents();
}

void DisplayAndPaint(TfrmMain& window, const std::string& path)
{
    ShowPicture(window, path);
    window.Image1->repaint();
}
