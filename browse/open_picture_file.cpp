#include "browse/open_picture_file.h"

#include "browse/browse_window.h"
#include "browse/core/browse_rules.h"
#include "browse/core/folder_listing.h"
#include "browse/core/picture_list.h"
#include "browse/follow_folder.h"
#include "browse/prepare_next.h"
#include "browse/show_picture.h"
#include "platform/controls/t_edit.h"
#include "platform/dialog/open_picture_dialog.h"

void OpenPictureFile(BrowseWindow& window, std::string file)
{
    ShowPicture(window, file);
    // The next open dialog starts at the picture shown, however it was opened.
    window.OpenDialog().FileName = file;
    PictureFiles->Clear();
    PictureIndex = 0;
    const PathParts parts = SplitPath(file);
    window.SetCaption(parts.fileName);
    // Followed from before it is listed: nothing added meanwhile is missed.
    window.ListFollower().FollowListedFolder(parts.folder);
    ListFolderPictures(parts.folder, *PictureFiles);
    FindPosition(*PictureFiles, file, PictureIndex);
    window.CounterBox().setText(QString::fromStdString(CounterText(PictureIndex, PictureFiles->Count())));
    PrepareNext(window, StepDirection::Forward);
}
