#pragma once
// Puts a thread start that can be made to fail in place of the program's own
// (platform/decoding/thread_start.cpp). Linked into its one test alone.

enum class StartFailure { kNoThread, kNoMemory };
// Window's thread: the next start of a thread fails as when the system refuses
// one, or as when memory runs out; the ones after it start as usual.
void FailNextBackgroundStart(StartFailure failure);
