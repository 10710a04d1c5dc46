#pragma once
// The threads that decode pictures, and the way their news reaches the window's
// thread: a queue of calls that the window's event loop runs in order.
#include <functional>

// Window's thread: runs work on a thread of its own. stop (any thread) asks the work
// to end early; it is called at StopBackgroundWork.
void RunInBackground(std::function<void()> work, std::function<void()> stop);

// Any thread: call runs later on the window's thread, from its event loop. Calls
// still queued when the work stops are dropped unrun.
void PostToWindow(std::function<void()> call);

// Window's thread: stops every thread and joins it, and drops the queued calls.
// Runs by itself when the application object goes, before anything of Qt's does.
void StopBackgroundWork();

// Window's thread: threads started and not yet ended (finished ones are joined).
int BackgroundThreadCount();
