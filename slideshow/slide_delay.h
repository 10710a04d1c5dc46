#pragma once
#include <cstdint>

// The timer interval for a delay in seconds: values below 1 give 0 (no ticks), and
// delays beyond what the interval holds give its largest value.
uint32_t SlideDelayMilliseconds(int seconds);
