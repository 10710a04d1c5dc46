/*
 * Picks one list entry from the position, the step direction and the slideshow state, and hands
 * its path to the window's preparer.
 */
#include "browse/prepare_next.h"

#include "browse/browse_window.h"
#include "browse/core/browse_rules.h"
#include "browse/core/picture_list.h"

#include <new>

int32_t EntryToPrepare(int32_t index, int count, StepDirection direction, bool slideshowRunning)
{
    if (count <= 0)
        return 0;
    if (slideshowRunning)
        return NextSlideIndex(index, count);
    if (direction == StepDirection::Forward)
        return CanStepNext(index, count) ? index + 1 : 0;
    // The position may lie past a shorter list: with 3 entries, index 5 gives 0, since 4 is no
    // entry.
    return CanStepPrevious(index) && index - 1 <= count ? index - 1 : 0;
}

void PrepareNext(BrowseWindow& window, StepDirection onward)
{
    const int count = PictureFiles->Count();
    const int32_t entry = EntryToPrepare(PictureIndex, count, onward, window.SlideshowRunning());
    try {
        std::optional<std::string> wanted;
        // For entry 0 the path stays empty, and Want then drops whatever is held.
        if (entry >= 1 && entry <= count)
            wanted = PictureFiles->Strings(entry - 1);
        window.NextPicture().Want(std::move(wanted), onward);
    } catch (const std::bad_alloc&) {
        // Made ahead of need: without the memory for it, nothing is prepared.
        window.NextPicture().Want(std::nullopt, onward);
    }
}

void PrepareAgain(BrowseWindow& window)
{
    // Keeps the direction last given to Want.
    PrepareNext(window, window.NextPicture().Onward());
}
