#pragma once
// Starts a thread of the program's own: run(argument) on it. 0, or the system's
// error when it refuses one; throws std::bad_alloc when memory runs out. A file of
// its own, so a test can put a start that fails in its place.
#include <pthread.h>

int StartThread(pthread_t& thread, void* (*run)(void*), void* argument);
