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
    // Listed before the picture changes, so that once it shows nothing is left to
    // fail for memory and leave the list, the caption or the counter behind.
    const PathParts parts = SplitPath(file);
    const FollowFolder::WaitingWatch beforeListing = FollowFolder::BeforeListing(parts.folder);
    TStringList listed;
    ListFolderPictures(parts.folder, listed);
    int32_t position = 0;
    FindPosition(listed, file, position);
    const QString counter = QString::fromStdString(CounterText(position, listed.Count()));
    ShowPicture(window, file);
    // The next open dialog starts at the picture shown, however it was opened.
    window.OpenDialog().FileName = std::move(file);
    *PictureFiles = std::move(listed);
    PictureIndex = position;
    window.SetCaption(parts.fileName);
    window.ListFollower().FollowListedFolder(parts.folder, beforeListing);
    window.CounterBox().setText(counter);
    PrepareNext(window, StepDirection::Forward);
}
