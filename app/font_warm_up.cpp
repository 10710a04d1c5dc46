#include "app/font_warm_up.h"

#include <QThread>

#include <pthread.h>
#include <sched.h>

#include <system_error>

#include <fontconfig/fontconfig.h>

namespace {

// Every processor this process may use but the one the calling thread is on.
cpu_set_t OtherProcessors()
{
    cpu_set_t processors;
    CPU_ZERO(&processors);
    if (sched_getaffinity(0, sizeof processors, &processors) != 0)
        return processors;
    if (const int here = sched_getcpu(); here >= 0 && CPU_COUNT(&processors) > 1)
        CPU_CLR(here, &processors);
    return processors;
}

}  // namespace

FontConfigWarmUp::FontConfigWarmUp()
{
    if (QThread::idealThreadCount() < 2)
        return;  // nowhere else to run
    try {
        // Off the window's thread's processor: a new thread starts where it was made,
        // and busy there it holds the window's thread back until the scheduler moves
        // one of them (QApplication's start 2 to 3 ms later, measured).
        thread_ = std::thread([others = OtherProcessors()] {
            if (CPU_COUNT(&others) > 0)
                pthread_setaffinity_np(pthread_self(), sizeof others, &others);
            FcInit();
        });
    } catch (const std::system_error&) {
        // No thread to spare: Qt starts fontconfig itself, as it would anyway.
    }
}

FontConfigWarmUp::~FontConfigWarmUp()
{
    if (thread_.joinable())
        thread_.join();
}
