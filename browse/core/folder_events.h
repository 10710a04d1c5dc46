#pragma once
// What the kernel's notifications (inotify) say of a watched folder, as the list
// and the shown picture need it.
#include <cstddef>
#include <string>
#include <vector>

enum class FolderChange {
    Added,      // a name appeared (created, or moved in or renamed to)
    Removed,    // a name went (deleted, or moved out or renamed away)
    Written,    // a file's contents or attributes changed; more writes may follow
    Closed,     // a writer closed the file, or another file took its name whole
    Overflowed, // the kernel dropped events: what the folder holds is unknown
    Ended,      // the watch is gone (the folder removed, moved, unmounted)
};

struct FolderEvent {
    int watch = -1;  // the watch descriptor it came from; -1 for Overflowed
    FolderChange change = FolderChange::Added;
    std::string name;  // empty for Overflowed and Ended
};

// The events of the inotify records in data, in order. A record may give two (a
// name renamed over another is an addition and the replaced file's new contents).
// Records of subfolders are left out; a record cut short ends the decoding.
std::vector<FolderEvent> DecodeFolderEvents(const char* data, std::size_t size);

// The event mask a folder's watch asks the kernel for.
unsigned FolderWatchMask();
