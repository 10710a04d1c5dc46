// The open, next and previous commands of the main window.
#include "app/main_window.h"
#include "browse/core/browse_rules.h"
#include "browse/core/folder_listing.h"
#include "browse/core/picture_list.h"
#include "browse/show_picture.h"
#include "platform/dialog/open_picture_dialog.h"
#include "platform/controls/t_edit.h"

void TfrmMain::ToolButton1Click()
{
    PictureFiles->Clear();
    PictureIndex = 0;
    if (!OpenPictureDialog1->Execute(this))
        return;
    const std::string file = OpenPictureDialog1->FileName;
    ShowPicture(*this, file);
    const PathParts parts = SplitPath(file);
    SetCaption(parts.fileName);
    // The list must be filled before the position is looked up in it, and the counter text comes
    // last because it uses both the index and the count.
    ListFolderPictures(parts.folder, *PictureFiles);
    FindPosition(*PictureFiles, file, PictureIndex);
    Edit2->setText(QString::fromStdString(CounterText(PictureIndex, PictureFiles->Count())));
}

void TfrmMain::ToolButton25Click()
{
    // At the end of the list, the index and the shown picture stay as they are.
    if (!CanStepNext(PictureIndex, PictureFiles->Count()))
        return;
    // ShowCurrentPicture is given just the window, so the index has to move first.
    ++PictureIndex;
    ShowCurrentPicture(*this);
}

void TfrmMain::ToolButton27Click()
{
    if (!CanStepPrevious(PictureIndex))
        return;
    --PictureIndex;
    ShowCurrentPicture(*this);
}
