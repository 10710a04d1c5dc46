#pragma once
// Which entry of the list is made ready ahead of need: the one the next step in the
// direction of the last one shows, or while the slideshow runs, its next tick's.
#include <cstdint>

class TfrmMain;

enum class StepDirection { Forward, Backward };

// The 1-based entry to prepare; 0 for none.
int32_t EntryToPrepare(int32_t index, int count, StepDirection direction, bool slideshowRunning);

// Called by each command that shows a picture, before it shows it.
void NoteStep(TfrmMain& form, StepDirection direction);
// The slideshow started or stopped.
void PrepareAgain(TfrmMain& form);
