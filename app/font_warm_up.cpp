#include "app/font_warm_up.h"

#include <QThread>

#include <system_error>

#include <fontconfig/fontconfig.h>

namespace {

// Processors for the window's thread, the X server, the window manager and more.
constexpr int kPlentyOfProcessors = 8;

}  // namespace

FontConfigWarmUp::FontConfigWarmUp()
{
    if (QThread::idealThreadCount() < kPlentyOfProcessors)
        return;
    try {
        thread_ = std::thread([] { FcInit(); });
    } catch (const std::system_error&) {
        // No thread to spare: Qt starts fontconfig itself, as it would anyway.
    }
}

FontConfigWarmUp::~FontConfigWarmUp()
{
    if (thread_.joinable())
        thread_.join();
}
