/*
 * Edits the name-ordered list in place and shifts the 1-based position with it, so that it stays
 * on its picture. When that picture's own entry goes, a left entry remembers its path and the gap
 * it leaves, until the position moves or the path returns. Both edits find their place by binary
 * search, which holds only while the list is in ListedBefore order.
 */
#include "browse/core/list_follow.h"

#include "browse/core/browse_rules.h"
#include "browse/core/folder_listing.h"
#include "browse/core/picture_list.h"

std::optional<LeftEntry> ShownEntryLeft;

namespace {

// The first entry (0-based) that path does not come after, in name order.
int LowerBound(const TStringList& list, const std::string& path)
{
    int low = 0, high = list.Count();
    while (low < high) {
        const int middle = low + (high - low) / 2;
        if (ListedBefore(list.Strings(middle), path))
            low = middle + 1;
        else
            high = middle;
    }
    return low;
}

// A left entry the position has moved away from says nothing any more.
void ForgetMovedAway(const FollowedList& followed)
{
    if (followed.left && followed.left->before != followed.index)
        followed.left.reset();
}

}  // namespace

bool ShownEntryHasLeft(int32_t index)
{
    return ShownEntryLeft && ShownEntryLeft->before == index;
}

bool AddListedPicture(const FollowedList& followed, const std::string& path)
{
    if (!IsListedPictureName(SplitPath(path).fileName))
        return false;
    // Has to run before the position changes below, or a stale left entry would steer them.
    ForgetMovedAway(followed);
    TStringList& list = followed.list;
    const int at = LowerBound(list, path);
    if (at < list.Count() && list.Strings(at) == path)
        return false;
    list.Insert(at, path);
    int32_t& index = followed.index;
    std::optional<LeftEntry>& left = followed.left;
    // With "a", "e" listed, "c" left and index 1, "b" and "d" both land at 1: "b" sorts before "c"
    // and makes index 2, "d" leaves it at 1. "c" itself returning gives index 2 and ends the left
    // state.
    if (left && left->path == path) {
        index = at + 1;
        left.reset();
    } else if (left) {
        // The left entry sat between entries index and index + 1.
        if (at < index || (at == index && ListedBefore(path, left->path)))
            left->before = ++index;
    } else if (at < index) {
        ++index;
    }
    return true;
}

bool RemoveListedPicture(const FollowedList& followed, const std::string& path)
{
    ForgetMovedAway(followed);
    TStringList& list = followed.list;
    const int at = LowerBound(list, path);
    if (at >= list.Count() || list.Strings(at) != path)
        return false;
    list.Delete(at);
    int32_t& index = followed.index;
    std::optional<LeftEntry>& left = followed.left;
    // Removing "b" at position 2 of "a", "b", "c" leaves index 1, so the next position, 2, is "c".
    if (!left && at == index - 1) {
        index = at;
        left = LeftEntry{path, index};
    } else if (at < index) {
        --index;
        if (left)
            left->before = index;
    }
    return true;
}

bool StepBack(int32_t& index)
{
    // The position already names the entry before the gap, so it stays put; decrementing would
    // skip a picture.
    if (ShownEntryHasLeft(index)) {
        ShownEntryLeft.reset();
        return index >= 1;
    }
    if (!CanStepPrevious(index))
        return false;
    --index;
    return true;
}
