// The open, next and previous commands of the main window.
#include "app/main_window.h"
#include "browse/core/browse_rules.h"
#include "browse/core/picture_list.h"
#include "browse/open_picture_file.h"
#include "browse/prepare_next.h"
#include "browse/show_picture.h"
#include "platform/dialog/open_picture_dialog.h"

void TfrmMain::ToolButton1Click()
{
    // A cancelled dialog changes nothing.
    if (!OpenPictureDialog1->Execute(this))
        return;
    OpenPictureFile(*this, OpenPictureDialog1->FileName);
}

void TfrmMain::ToolButton25Click()
{
    if (!CanStepNext(PictureIndex, PictureFiles->Count()))
        return;
    ++PictureIndex;
    NoteStep(*this, StepDirection::Forward);
    ShowCurrentPicture(*this);
}

void TfrmMain::ToolButton27Click()
{
    if (!CanStepPrevious(PictureIndex))
        return;
    --PictureIndex;
    NoteStep(*this, StepDirection::Backward);
    ShowCurrentPicture(*this);
}
