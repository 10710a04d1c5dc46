#include "app/main_window.h"
#include "platform/controls/artwork.h"
#include "platform/picture/pixel_format.h"

#include <QApplication>

int main(int, char** argv)
{
    // The program reads no command line: Qt sees the program name only.
    int qtArgc = 1;
    QApplication::setApplicationName(QStringLiteral("Orlavo"));
    QApplication application(qtArgc, argv);
    // Lets desktops match the window to its menu entry.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.orlavo.Orlavo"));
    QApplication::setWindowIcon(ApplicationIcon());
    DecidePixelFormatFromScreen();

    TfrmMain window;
    frmMain = &window;
    window.show();
    const int status = QApplication::exec();
    frmMain = nullptr;
    return status;
}
