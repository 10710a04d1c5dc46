/*
 * Turns seconds into milliseconds in 64 bits, then clamps to 32: 4,294,968 seconds gives
 * 4,294,967,295.
 */
#include "slideshow/slide_delay.h"

#include <limits>

uint32_t SlideDelayMilliseconds(int seconds)
{
    if (seconds < 1)
        return 0;
    const uint64_t milliseconds = uint64_t(seconds) * 1000;
    constexpr uint64_t largest = std::numeric_limits<uint32_t>::max();
    return static_cast<uint32_t>(milliseconds < largest ? milliseconds : largest);
}
