#include "browse/step_to_end.h"

#include "browse/core/picture_list.h"
#include "browse/prepare_next.h"
#include "browse/show_picture.h"

#include <cstdint>

namespace {

void StepTo(TfrmMain& form, int32_t position, StepDirection onward)
{
    if (PictureFiles->Count() == 0 || PictureIndex == position)
        return;
    PictureIndex = position;
    NoteStep(form, onward);
    ShowCurrentPicture(form);
}

}  // namespace

void ShowFirstPicture(TfrmMain& form)
{
    StepTo(form, 1, StepDirection::Forward);
}

void ShowLastPicture(TfrmMain& form)
{
    StepTo(form, PictureFiles->Count(), StepDirection::Backward);
}
