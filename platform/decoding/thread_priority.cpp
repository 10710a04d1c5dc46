#include "platform/decoding/thread_priority.h"

#include <cerrno>

#include <sys/resource.h>
#include <unistd.h>

void LowerThisThreadPriority()
{
    const auto self = static_cast<id_t>(gettid());
    errno = 0;
    const int current = getpriority(PRIO_PROCESS, self);
    if (errno == 0 && current >= kPreparationNice)
        return;  // the program already runs at least this low
    if (setpriority(PRIO_PROCESS, self, kPreparationNice) != 0) {
        // Then it runs at the normal priority: it slows the rest more, but is not wrong.
    }
}
