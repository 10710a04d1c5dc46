#pragma once
// Fontconfig reads its configuration and font caches once per process, 3 to 20 ms
// before the window's first text can be measured. Started first thing, on a thread
// of its own, that happens while Qt connects to the display; Qt's first call then
// finds it done. Whichever thread comes first builds it: nobody waits on the other.
// It runs on the processors other than the window's thread's (measured, the first
// frame: 1.5 to 2.8 ms sooner on 3, 4 and 15 processors, 0.7 ms on 2 on average,
// where it shares one with the X server); with one, Qt starts fontconfig itself
// when the window is built.
#include <thread>

class FontConfigWarmUp {
public:
    FontConfigWarmUp();
    ~FontConfigWarmUp();
    FontConfigWarmUp(const FontConfigWarmUp&) = delete;
    FontConfigWarmUp& operator=(const FontConfigWarmUp&) = delete;

private:
    std::thread thread_;
};
