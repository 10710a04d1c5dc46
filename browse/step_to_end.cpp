#include "browse/step_to_end.h"

#include "browse/core/picture_list.h"
#include "browse/show_picture.h"

#include <cstdint>

namespace {

void StepTo(TfrmMain& form, int32_t position)
{
    if (PictureFiles->Count() == 0 || PictureIndex == position)
        return;
    PictureIndex = position;
    ShowCurrentPicture(form);
}

}  // namespace

void ShowFirstPicture(TfrmMain& form)
{
    StepTo(form, 1);
}

void ShowLastPicture(TfrmMain& form)
{
    StepTo(form, PictureFiles->Count());
}
