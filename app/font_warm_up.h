#pragma once
// Fontconfig reads its configuration and font caches once per process, 3 to 20 ms
// before the window's first text can be measured. Started first thing, on a thread
// of its own, that happens while Qt connects to the display; Qt's first call then
// finds it done. Whichever thread comes first builds it: nobody waits on the other.
// That pays only where processors are plenty: with a few, the thread takes the
// time the X server and the window manager need while Qt connects, and the first
// frame comes later (measured: 2 to 4 ms later on 2 to 4 processors, 2 ms sooner
// on 15). There, Qt starts fontconfig itself when the window is built.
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
