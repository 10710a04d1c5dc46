#include "browse/follow_folder.h"

#include "browse/browse_window.h"
#include "browse/core/browse_rules.h"
#include "browse/core/folder_listing.h"
#include "browse/core/list_follow.h"
#include "browse/core/picture_list.h"
#include "browse/picture_preparer.h"
#include "browse/prepare_next.h"
#include "browse/show_picture.h"
#include "platform/controls/t_edit.h"
#include "platform/controls/t_image.h"
#include "platform/decoding/background_work.h"
#include "platform/failures.h"
#include "platform/files/change_time.h"

#include <QApplication>

#include <sys/stat.h>

#include <new>
#include <set>
#include <vector>

namespace {

// As the listing lists: a regular file, links followed.
bool IsRegularFile(const std::string& path)
{
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

}  // namespace

FollowFolder::FollowFolder(BrowseWindow& window) : window_(window), self_(std::make_shared<FollowFolder*>(this))
{
    ShownEntryLeft.reset();
    watch_.OnRecords = [this](const char* data, std::size_t size) { Heard(data, size); };
    settling_.OnSettled = [this](const std::string& path) { Settled(path); };
    removals_.OnSettled = [this](const std::string& path) { RemovalSettled(path); };
}

void FollowFolder::StopFollowing()
{
    watch_.Stop();
    settling_.Clear();
    removals_.Clear();
    folders_.clear();
    listFollows_ = false;
    listedFolder_.clear();
    waiting_.reset();
    ++generation_;
    ShownEntryLeft.reset();
}

void FollowFolder::Watch(const std::string& folder)
{
    const int watch = watch_.Watch(folder, FolderWatchMask());
    if (watch >= 0)
        folders_[watch] = folder;
}

FollowFolder::WaitingWatch FollowFolder::BeforeListing(const std::string& folder)
{
    // Read before the listing: a change from here on moves the folder's change time.
    return {ChangeTimeOf(folder), SurelyBeforeNow()};
}

void FollowFolder::FollowListedFolder(const std::string& folder, WaitingWatch listed)
{
    StopFollowing();
    try {
        listFollows_ = true;
        listedFolder_ = folder;
        waiting_ = listed;
        ShownDecoded();
    } catch (const std::bad_alloc&) {
        // The list stays as listed.
        StopFollowing();
    }
}

void FollowFolder::FollowListedFiles()
{
    StopFollowing();
    std::set<std::string> folders;
    for (int i = 0; i < PictureFiles->Count(); ++i)
        folders.insert(SplitPath(PictureFiles->Strings(i)).folder);
    for (const std::string& folder : folders)
        Watch(folder);
}

void FollowFolder::ShownDecoded()
{
    if (!waiting_ || !window_.PictureControl().Picture().IsDecoded())
        return;
    if (!OpenWindowMailbox().empty()) {
        SetWaitingWatch();
        return;
    }
    // After the shown picture's paint, as the picture made ready ahead is.
    PostToWindow([self = std::weak_ptr<FollowFolder*>(self_), generation = generation_] {
        if (const std::shared_ptr<FollowFolder*> alive = self.lock())
            if ((*alive)->generation_ == generation)
                (*alive)->SetWaitingWatch();
    });
}

void FollowFolder::SetWaitingWatch()
{
    // A picture shown since the call was posted goes first again.
    if (!waiting_ || !window_.PictureControl().Picture().IsDecoded())
        return;
    const WaitingWatch waiting = std::move(*waiting_);
    waiting_.reset();
    try {
        Watch(listedFolder_);
        // What changed before the watch went unheard. A change time this close to
        // the first reading may hide a later change made within the same tick.
        if (const std::string& shown = window_.PictureControl().Picture().Path(); !shown.empty()) {
            const std::optional<std::int64_t> changed = ChangeTimeOf(shown);
            if (changed && *changed >= waiting.since)
                Written(shown);
        }
        const std::optional<std::int64_t> folderChanged = ChangeTimeOf(listedFolder_);
        if ((folderChanged != waiting.folderChanged || (folderChanged && *folderChanged >= waiting.since)) &&
            ListAgain())
            ListChanged();
    } catch (const Exception&) {
        // The list stays as listed.
    } catch (const std::bad_alloc&) {
    }
}

// Changes went unheard: the shown and the prepared pictures are read again once
// settled, and the folder is listed again.
bool FollowFolder::CatchUp()
{
    const std::string prepared = window_.NextPicture().PreparedPath();
    if (!prepared.empty())
        Written(prepared);
    if (const std::string& shown = window_.PictureControl().Picture().Path(); !shown.empty())
        Written(shown);
    return listFollows_ && ListAgain();
}

// Pictures listed now and not before join the list; those gone leave it as
// removals heard do, once their names have stayed free.
bool FollowFolder::ListAgain()
{
    TStringList listed;
    ListFolderPictures(listedFolder_, listed);
    std::set<std::string> now;
    for (int i = 0; i < listed.Count(); ++i)
        now.insert(listed.Strings(i));
    std::set<std::string> before;
    std::vector<std::string> gone;
    for (int i = 0; i < PictureFiles->Count(); ++i) {
        const std::string& path = PictureFiles->Strings(i);
        before.insert(path);
        if (!now.contains(path))
            gone.push_back(path);
    }
    for (const std::string& path : gone)
        removals_.Heard(path);
    bool changed = false;
    for (const std::string& path : now)
        if (!before.contains(path))
            changed |= AddListedPicture({*PictureFiles, PictureIndex, ShownEntryLeft}, path);
    return changed;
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
    if (change == FolderChange::Overflowed)
        return CatchUp();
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
