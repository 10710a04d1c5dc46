#pragma once
// Lets the calling thread run only when nothing else wants the processor.
void LowerThisThreadPriority();
