/*
 * Walks a buffer of inotify records and turns them into folder events in buffer order. Records
 * about the queue or the watch itself are settled first; subfolder and nameless records are
 * dropped after that. FolderWatchMask picks what the kernel reports, so a change kind needs both
 * its bit there and a test in the decoder.
 */
#include "browse/core/folder_events.h"

#include <sys/inotify.h>

#include <cstring>

std::vector<FolderEvent> DecodeFolderEvents(const char* data, std::size_t size)
{
    std::vector<FolderEvent> events;
    std::size_t at = 0;
    // at never passes size, so this unsigned subtraction cannot wrap.
    while (size - at >= sizeof(inotify_event)) {
        inotify_event record;
        // Copied out, since data need not be aligned for the struct.
        std::memcpy(&record, data + at, sizeof record);
        const std::size_t end = at + sizeof record + record.len;
        if (end > size)
            break;
        // The name is padded with zero bytes to the record's length.
        const char* name = data + at + sizeof record;
        const std::string named(name, strnlen(name, record.len));
        at = end;
        const int watch = record.wd;
        if (record.mask & IN_Q_OVERFLOW) {
            events.push_back({-1, FolderChange::Overflowed, {}});
            continue;
        }
        // Must precede the empty-name test, which would drop these nameless records. A deleted
        // folder can give Ended twice, the second time through IN_IGNORED.
        if (record.mask & (IN_IGNORED | IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT)) {
            events.push_back({watch, FolderChange::Ended, {}});
            continue;
        }
        if ((record.mask & IN_ISDIR) || named.empty())
            continue;
        if (record.mask & (IN_CREATE | IN_MOVED_TO))
            events.push_back({watch, FolderChange::Added, named});
        if (record.mask & (IN_DELETE | IN_MOVED_FROM))
            events.push_back({watch, FolderChange::Removed, named});
        if (record.mask & (IN_MODIFY | IN_ATTRIB))
            events.push_back({watch, FolderChange::Written, named});
        if (record.mask & (IN_CLOSE_WRITE | IN_MOVED_TO))
            events.push_back({watch, FolderChange::Closed, named});
    }
    return events;
}

// The kernel sends IN_IGNORED, IN_UNMOUNT and IN_Q_OVERFLOW unasked, so they are not listed.
unsigned FolderWatchMask()
{
    // IN_ATTRIB: a file made readable, or touched; IN_EXCL_UNLINK: nothing from
    // files already removed but still open.
    return IN_CREATE | IN_CLOSE_WRITE | IN_MODIFY | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE | IN_ATTRIB |
           IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR | IN_EXCL_UNLINK;
}
