/*
 * Starts threads with default attributes, so they are joinable.
 */
#include "platform/decoding/thread_start.h"

int StartThread(pthread_t& thread, void* (*run)(void*), void* argument)
{
    return pthread_create(&thread, nullptr, run, argument);
}
