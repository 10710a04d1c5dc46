#include "browse/open_picture_file.h"

#include "app/main_window.h"
#include "browse/core/browse_rules.h"
#include "browse/core/folder_listing.h"
#include "browse/core/picture_list.h"
#include "browse/prepare_next.h"
#include "browse/show_picture.h"
#include "platform/controls/t_edit.h"
#include "platform/dialog/open_picture_dialog.h"

void OpenPictureFile(TfrmMain& form, std::string file)
{
    NoteStep(form, StepDirection::Forward);
    ShowPicture(form, file);
    // The next open dialog starts at the picture shown, however it was opened.
    form.OpenPictureDialog1->FileName = file;
    PictureFiles->Clear();
    PictureIndex = 0;
    const PathParts parts = SplitPath(file);
    form.SetCaption(parts.fileName);
    ListFolderPictures(parts.folder, *PictureFiles);
    FindPosition(*PictureFiles, file, PictureIndex);
    form.Edit2->setText(QString::fromStdString(CounterText(PictureIndex, PictureFiles->Count())));
}
