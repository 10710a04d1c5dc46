#include "app/command_line.h"
#include "app/error_report.h"
#include "app/font_warm_up.h"
#include "app/main_window.h"
#include "app/open_from_command_line.h"
#include "app/window_icon.h"
#include "platform/decoding/pixel_format.h"

#include <QApplication>
#include <QTimer>

#include <cstdio>
#include <string>
#include <vector>

namespace {

std::vector<std::string> ArgumentsAfterProgramName(int argc, char** argv)
{
    return std::vector<std::string>(argv + 1, argv + argc);
}

}  // namespace

int main(int argc, char** argv)
{
    // Help and version are answered before Qt starts, so they need no display.
    const CommandLine early = ParseCommandLine(ArgumentsAfterProgramName(argc, argv));
    if (early.action == CommandLine::Action::Help || early.action == CommandLine::Action::Version) {
        const std::string text = early.action == CommandLine::Action::Help ? UsageText() : VersionText();
        std::fputs(text.c_str(), stdout);
        return 0;
    }

    const FontConfigWarmUp fonts;
    // Every window draws with Qt's raster engine: loading X11's OpenGL integration
    // would only delay the first frame. A choice of the user's own stands.
    if (!qEnvironmentVariableIsSet("QT_XCB_GL_INTEGRATION"))
        qputenv("QT_XCB_GL_INTEGRATION", "none");
    QApplication::setApplicationName(QStringLiteral("Orlavo"));
    QApplication application(argc, argv);  // takes Qt's own options out of argv
    const CommandLine line = ParseCommandLine(ArgumentsAfterProgramName(argc, argv));
    if (line.action == CommandLine::Action::Refuse) {
        std::fprintf(stderr, "orlavo: %s\n%s", line.complaint.c_str(), UsageText().c_str());
        return 2;
    }
    // Lets desktops match the window to its menu entry.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.orlavo.Orlavo"));
    DecidePixelFormatFromScreen();

    TfrmMain window(TfrmMain::Showing::WhileBuilt);
    frmMain = &window;
    GiveApplicationIconAfterFirstFrame(window);
    ApplyCommandLineViews(window, line);
    QTimer::singleShot(0, &window, Guarded([&window, &line] {
        if (!line.paths.empty())
            OpenFromCommandLine(window, line.paths);
        StartFromCommandLine(window, line);
    }));
    const int status = QApplication::exec();
    frmMain = nullptr;
    return status;
}
