/*
 * Starts threads through pthread_create, except that one failure can be armed beforehand in
 * nextFailure, which the next start uses up.
 */
#include "tests/support/refused_threads/refused_threads.h"

#include "platform/decoding/thread_start.h"

#include <cerrno>
#include <new>
#include <optional>
#include <utility>

namespace {
std::optional<StartFailure> nextFailure;
}

void FailNextBackgroundStart(StartFailure failure)
{
    nextFailure = failure;
}

// Threads are started on the window's thread alone.
int StartThread(pthread_t& thread, void* (*run)(void*), void* argument)
{
    // Cleared before the throw or return below, so the failure strikes only once.
    const std::optional<StartFailure> failure = std::exchange(nextFailure, std::nullopt);
    if (failure == StartFailure::kNoMemory)
        throw std::bad_alloc();
    if (failure == StartFailure::kNoThread)
        return EAGAIN;
    return pthread_create(&thread, nullptr, run, argument);
}
