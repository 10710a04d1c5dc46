#include "browse/prepare_next.h"

#include "app/main_window.h"
#include "browse/core/browse_rules.h"
#include "browse/core/picture_list.h"
#include "platform/controls/t_image.h"
#include "platform/controls/t_timer.h"

namespace {

StepDirection lastStep = StepDirection::Forward;

std::optional<std::string> WantedFile(const TfrmMain& form)
{
    const int count = PictureFiles->Count();
    const int32_t entry = EntryToPrepare(PictureIndex, count, lastStep, form.Timer1->Enabled());
    if (entry < 1 || entry > count)
        return std::nullopt;
    return PictureFiles->Strings(entry - 1);
}

}  // namespace

int32_t EntryToPrepare(int32_t index, int count, StepDirection direction, bool slideshowRunning)
{
    if (count <= 0)
        return 0;
    if (slideshowRunning)
        return NextSlideIndex(index, count);
    if (direction == StepDirection::Forward)
        return CanStepNext(index, count) ? index + 1 : 0;
    return CanStepPrevious(index) && index - 1 <= count ? index - 1 : 0;
}

void NoteStep(TfrmMain& form, StepDirection direction)
{
    lastStep = direction;
    form.Image1->Picture().Preparer().SetWanted([&form] { return WantedFile(form); });
}

void PrepareAgain(TfrmMain& form)
{
    form.Image1->Picture().Preparer().Rethink();
}
