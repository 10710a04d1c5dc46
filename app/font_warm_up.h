#pragma once
// Fontconfig reads its configuration and font caches once per process, 10 to 20 ms
// before the window's first text can be measured. Started first thing, on a thread
// of its own, that happens while Qt connects to the display; Qt's first call then
// finds it done. Whichever thread comes first builds it: nobody waits on the other.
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
