#pragma once
// Work ahead of need runs beside the user's other programs without slowing them
// much, yet is never starved: a low nice value, not the idle class (which gets no
// processor at all while ordinary work keeps every core busy).

// The nice value of a thread that prepares a picture. Each nice step gives about
// 1.25 times less processor share against a busy thread of nice 0: at 10, about a
// tenth of a shared core, so a 24 MP picture still decodes in a second or two on a
// machine whose every core is busy.
constexpr int kPreparationNice = 10;

// Gives the calling thread (only it: nice values are per thread on Linux) the
// preparation's nice value. A thread cannot take a higher priority back, so it is
// for threads that do nothing else afterwards.
void LowerThisThreadPriority();
