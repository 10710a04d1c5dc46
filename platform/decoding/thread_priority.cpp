#include "platform/decoding/thread_priority.h"

#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

void LowerThisThreadPriority()
{
    const sched_param none{};
    if (pthread_setschedparam(pthread_self(), SCHED_IDLE, &none) == 0)
        return;
    // Where the idle class is refused, the weakest nice value (per thread on Linux).
    if (setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), 19) != 0) {
        // Then it runs at the normal priority: slower for the shown picture, not wrong.
    }
}
