#pragma once
// The list and the shown picture follow the files on disk. A folder's listing
// follows its folder: pictures added or removed there join or leave the list in
// name order (removed ones once their name has stayed free for a moment), the
// position staying on its picture. Files named one by one follow
// only themselves. Either way the shown picture's file, once its writes have
// settled, is shown again in the view as it is, and a picture made ready ahead
// whose file changed is made again. Where the kernel cannot watch, nothing follows.
#include "browse/core/folder_events.h"
#include "platform/files/folder_watch.h"
#include "platform/files/settling_files.h"

#include <chrono>
#include <cstddef>
#include <map>
#include <string>

class BrowseWindow;

class FollowFolder {
public:
    explicit FollowFolder(BrowseWindow& window);

    // The list is now the listing of folder (a path part ending in its delimiter,
    // or empty for the working folder).
    void FollowListedFolder(const std::string& folder);
    // The list is now the files it names, in an order of their own.
    void FollowListedFiles();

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
    void Restart();
    void Watch(const std::string& folder);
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
};
