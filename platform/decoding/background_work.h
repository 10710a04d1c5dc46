#pragma once
// The threads that decode pictures, and the way their news reaches the window's
// thread: a queue of calls that the window's event loop runs in order. A worker
// never holds a lock the window's thread takes: posting is lock-free, and the
// window's thread never waits for a worker except when everything stops.
#include <functional>
#include <string>

// Window's thread: runs work on a thread of its own. stop (any thread) asks the work
// to end early; it is called at StopBackgroundWork. Never throws: when the work
// cannot start (no memory, or the system refuses another thread) nothing runs and
// the failure's message comes back; empty when the work started.
[[nodiscard]] std::string RunInBackground(std::function<void()> work, std::function<void()> stop) noexcept;

// Window's thread: opens the queue of calls, for work that runs here and sends
// its news later, as a thread would. Empty when open, else the failure's message.
[[nodiscard]] std::string OpenWindowMailbox() noexcept;

// Any thread: call runs later on the window's thread, from its event loop, in the
// order posted. Never blocks and never throws: a call that cannot be queued (no
// memory, or no event channel), and calls still queued when the work stops, are
// dropped unrun; false when it was not queued. A call that throws is caught there
// and the rest still run.
bool PostToWindow(std::function<void()> call) noexcept;

// Window's thread: stops every thread and joins it, and drops the queued calls.
// Runs by itself when the application object goes, before anything of Qt's does.
void StopBackgroundWork();

// Window's thread: threads started and not yet ended (ended ones are joined).
int BackgroundThreadCount();
