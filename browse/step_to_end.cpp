#include "browse/step_to_end.h"

#include "browse/core/list_follow.h"
#include "browse/core/picture_list.h"
#include "browse/show_picture.h"

#include <cstdint>

namespace {

void StepTo(BrowseWindow& window, int32_t position, StepDirection onward)
{
    // From a picture that left the list, even the position itself is a step.
    if (PictureFiles->Count() == 0 || (PictureIndex == position && !ShownEntryHasLeft(PictureIndex)))
        return;
    PictureIndex = position;
    ShowCurrentPicture(window, onward);
}

}  // namespace

void ShowFirstPicture(BrowseWindow& window)
{
    StepTo(window, 1, StepDirection::Forward);
}

void ShowLastPicture(BrowseWindow& window)
{
    StepTo(window, PictureFiles->Count(), StepDirection::Backward);
}
