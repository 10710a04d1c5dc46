#pragma once
// The list following its folder: names added and removed in the listing's name
// order, the position kept on the entry it was on.
#include <cstdint>
#include <optional>
#include <string>

class TStringList;

// The shown picture's file left the list: it stays shown, and the position is the
// entry before where it was (0 when it was the first), so that next shows the
// entry that followed it and previous the one before it.
struct LeftEntry {
    std::string path;
    int32_t before = 0;  // the position the removal left
};

// Where the list is and what left it: the globals PictureFiles and PictureIndex,
// and the entry that left, for the window's browsing.
struct FollowedList {
    TStringList& list;
    int32_t& index;
    std::optional<LeftEntry>& left;
};

// The left entry of the window's list while the position is still where its
// removal put it: a step or an open has not moved on from there.
extern std::optional<LeftEntry> ShownEntryLeft;
bool ShownEntryHasLeft(int32_t index);

// Adds path (folder + name) in name order when its name is one the listing lists
// and it is not listed already. The position stays on its entry; the shown
// picture's own path coming back puts the position on it again. True when the
// list changed.
bool AddListedPicture(const FollowedList& followed, const std::string& path);

// Removes path when listed; the entry at the position becomes the left entry.
// True when the list changed.
bool RemoveListedPicture(const FollowedList& followed, const std::string& path);

// Previous: moves index to the entry a step back shows: from a left entry, the
// entry before where it was; else the one before. False (nothing moved) at the
// start of the list.
bool StepBack(int32_t& index);
