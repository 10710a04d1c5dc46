#pragma once
// Which entry of the list is made ready ahead of need: the one the next step in the
// direction of the last one shows, or while the slideshow runs, its next tick's.
#include "browse/picture_preparer.h"

#include <cstdint>

class BrowseWindow;

// The 1-based entry to prepare; 0 for none.
int32_t EntryToPrepare(int32_t index, int count, StepDirection direction, bool slideshowRunning);

// After a display: the entry the next step onward shows is made ready.
void PrepareNext(BrowseWindow& window, StepDirection onward);
// The slideshow started or stopped.
void PrepareAgain(BrowseWindow& window);
