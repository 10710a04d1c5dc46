#pragma once
// Fontconfig reads its configuration and font caches once per process, 3 to 20 ms
// before the window's first text can be measured. Started first thing, on a thread
// of its own, that happens while Qt connects to the display; Qt's first call then
// finds it done. Whichever thread comes first builds it: nobody waits on the other.
// It runs on a processor other than the window's thread's, and only where there is
// one beside the X server's: on two, the thread took the X server's and the window
// manager's time and the first frame came no sooner (measured: 0.2 to 0.6 ms later
// on 2 processors, 1.5 to 2.8 ms sooner on 3, 4 and 15). There, Qt starts
// fontconfig itself when the window is built.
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
