#include "browse/follow_folder.h"

#include "browse/browse_window.h"
#include "browse/core/browse_rules.h"
#include "browse/core/list_follow.h"
#include "browse/core/picture_list.h"
#include "browse/picture_preparer.h"
#include "browse/prepare_next.h"
#include "browse/show_picture.h"
#include "platform/controls/t_edit.h"
#include "platform/controls/t_image.h"
#include "platform/failures.h"

#include <QApplication>

#include <sys/stat.h>

#include <new>
#include <set>

namespace {

// As the listing lists: a regular file, links followed.
bool IsRegularFile(const std::string& path)
{
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

}  // namespace

FollowFolder::FollowFolder(BrowseWindow& window) : window_(window)
{
    ShownEntryLeft.reset();
    watch_.OnRecords = [this](const char* data, std::size_t size) { Heard(data, size); };
    settling_.OnSettled = [this](const std::string& path) { Settled(path); };
    removals_.OnSettled = [this](const std::string& path) { RemovalSettled(path); };
}

void FollowFolder::Restart()
{
    watch_.Stop();
    settling_.Clear();
    removals_.Clear();
    folders_.clear();
    ShownEntryLeft.reset();
}

void FollowFolder::Watch(const std::string& folder)
{
    const int watch = watch_.Watch(folder, FolderWatchMask());
    if (watch >= 0)
        folders_[watch] = folder;
}

void FollowFolder::FollowListedFolder(const std::string& folder)
{
    Restart();
    listFollows_ = true;
    Watch(folder);
}

void FollowFolder::FollowListedFiles()
{
    Restart();
    listFollows_ = false;
    std::set<std::string> folders;
    for (int i = 0; i < PictureFiles->Count(); ++i)
        folders.insert(SplitPath(PictureFiles->Strings(i)).folder);
    for (const std::string& folder : folders)
        Watch(folder);
}

void FollowFolder::Heard(const char* data, std::size_t size)
{
    // Following is done on the side: a failure leaves the list as it is and must
    // not reach the event loop.
    try {
        bool listChanged = false;
        for (const FolderEvent& event : DecodeFolderEvents(data, size))
            listChanged |= HeardOf(event.watch, event.change, event.name);
        if (listChanged)
            ListChanged();
    } catch (const Exception&) {
    } catch (const std::bad_alloc&) {
    }
}

void FollowFolder::ListChanged()
{
    window_.CounterBox().setText(QString::fromStdString(CounterText(PictureIndex, PictureFiles->Count())));
    PrepareAgain(window_);
}

bool FollowFolder::HeardOf(int watch, FolderChange change, const std::string& name)
{
    if (change == FolderChange::Overflowed) {
        // What the folder holds is no longer known: the list stops following.
        Restart();
        return false;
    }
    const auto folder = folders_.find(watch);
    if (folder == folders_.end())
        return false;
    if (change == FolderChange::Ended) {
        folders_.erase(folder);
        return false;
    }
    const std::string path = folder->second + name;
    switch (change) {
    case FolderChange::Added:
        Written(path);  // a file that takes a name may replace the shown picture
        return listFollows_ && IsRegularFile(path) &&
               AddListedPicture({*PictureFiles, PictureIndex, ShownEntryLeft}, path);
    case FolderChange::Removed:
        if (listFollows_)
            removals_.Heard(path);
        return false;
    default:
        Written(path);
        return false;
    }
}

void FollowFolder::Written(const std::string& path)
{
    PicturePreparer& next = window_.NextPicture();
    if (path == next.PreparedPath()) {
        // What was made of it is out of date; made again once the writes settle.
        next.Want(std::nullopt, next.Onward());
        settling_.Heard(path);
    }
    if (path == window_.PictureControl().Picture().Path())
        settling_.Heard(path);
}

void FollowFolder::Settled(const std::string& path)
{
    try {
        if (path == window_.PictureControl().Picture().Path())
            ShowPictureAgain(window_, path);
        PrepareAgain(window_);
    } catch (const Exception&) {
        // A file that cannot be shown now leaves the picture shown as it was.
    } catch (const std::bad_alloc&) {
    }
}

void FollowFolder::RemovalSettled(const std::string& path)
{
    try {
        // The list stays as an open report or dialog found it: the removal waits.
        if (QApplication::activeModalWidget()) {
            removals_.Heard(path);
            return;
        }
        if (IsRegularFile(path))
            return;  // back under its name: saved anew
        if (RemoveListedPicture({*PictureFiles, PictureIndex, ShownEntryLeft}, path))
            ListChanged();
    } catch (const Exception&) {
    } catch (const std::bad_alloc&) {
    }
}
