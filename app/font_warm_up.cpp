#include "app/font_warm_up.h"

#include <system_error>

#include <fontconfig/fontconfig.h>

FontConfigWarmUp::FontConfigWarmUp()
{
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
