#pragma once
// The list and the shown picture follow the files on disk. A folder's listing
// follows its folder: pictures added or removed there join or leave the list in
// name order (removed ones once their name has stayed free for a moment), the
// position staying on its picture. Files named one by one follow
// only themselves. Either way the shown picture's file, once its writes have
// settled, is shown again in the view as it is, and a picture made ready ahead
// whose file changed is made again. Where the kernel cannot watch, nothing follows.
// A folder's watch is set once the shown picture is on the screen (the kernel
// takes milliseconds to watch a folder of many thousand files); what changed
// before is caught up then, as after an overflow of the kernel's queue.
#include "browse/core/folder_events.h"
#include "platform/files/folder_watch.h"
#include "platform/files/settling_files.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

class BrowseWindow;

class FollowFolder {
public:
    explicit FollowFolder(BrowseWindow& window);

    // What tells a follow whether the folder, or the picture shown from it, may
    // have changed before the follow began: read before the folder is listed.
    struct WaitingWatch {
        std::optional<std::int64_t> folderChanged;
        std::int64_t since = 0;
    };
    static WaitingWatch BeforeListing(const std::string& folder);

    // The list is to be the listing of folder (a path part ending in its
    // delimiter, or empty for the working folder), listed after this call, or
    // after `listed` was read. Without the memory to follow it, nothing follows.
    void FollowListedFolder(const std::string& folder) { FollowListedFolder(folder, BeforeListing(folder)); }
    void FollowListedFolder(const std::string& folder, WaitingWatch listed);
    // The list is now the files it names, in an order of their own.
    void FollowListedFiles();
    // Nothing follows any more.
    void StopFollowing();
    // The shown picture has decoded: a watch waiting for it is set.
    void ShownDecoded();

    // Quiet time after a picture's last write before it is read again. A writer
    // may write in many steps and even close and reopen the file; 200 ms of
    // silence is well past the gaps of ordinary writers, and leaves room within
    // the half second a changed picture may take to show.
    static constexpr std::chrono::milliseconds kSettleTime{200};
    // A removed picture leaves the list once its name has stayed free this long:
    // many programs save by removing or renaming the old file, then writing anew,
    // and the list and the position should not flicker meanwhile.
    static constexpr std::chrono::milliseconds kRemovalTime{200};

private:
    void SetWaitingWatch();
    void Watch(const std::string& folder);
    bool CatchUp();
    bool ListAgain();
    void Heard(const char* data, std::size_t size);
    bool HeardOf(int watch, FolderChange change, const std::string& name);
    void Written(const std::string& path);
    void Settled(const std::string& path);
    void RemovalSettled(const std::string& path);
    void ListChanged();

    BrowseWindow& window_;
    FolderWatch watch_;
    SettlingFiles settling_{kSettleTime};
    SettlingFiles removals_{kRemovalTime};
    // Watch descriptor to its folder's path part.
    std::map<int, std::string> folders_;
    bool listFollows_ = false;  // the list is a folder's listing
    std::string listedFolder_;
    // The listed folder's watch waiting for the shown picture.
    std::optional<WaitingWatch> waiting_;
    // Calls posted before a restart are not run after it.
    std::uint64_t generation_ = 0;
    // Posted calls find the follower through this while it lives.
    std::shared_ptr<FollowFolder*> self_;
};
