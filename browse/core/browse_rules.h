#pragma once
// The browsing rules as plain functions over byte strings and integers.
#include <cstdint>
#include <string>
#include <string_view>

class TStringList;

inline constexpr std::string_view kLinuxPathDelimiters = "/";
inline constexpr std::string_view kWindowsPathDelimiters = "\\:";

struct PathParts {
    std::string folder;    // up to and including the last delimiter; empty without one
    std::string fileName;  // everything after it
};

// Splits at the last delimiter found scanning from the end.
PathParts SplitPath(std::string_view path, std::string_view delimiters = kLinuxPathDelimiters);

// The text after the last "." when that dot comes after every delimiter; else empty.
std::string PictureExtension(std::string_view path, std::string_view delimiters = kLinuxPathDelimiters);

// True for the extensions JPEG files go by: jpg, jpeg, jpe and jfif, ASCII letter
// case ignored.
bool IsJpegExtension(std::string_view extension);

// "<index> / <count>": never equal to the box's initial "0/0".
std::string CounterText(int32_t index, int count);

// Same length, same bytes: no case folding, no normalising.
bool SameEntry(std::string_view a, std::string_view b);

// Sets index to the 1-based position of the last entry equal to path; writes nothing
// when no entry is equal.
void FindPosition(const TStringList& list, std::string_view path, int32_t& index);

// Guards of the step commands (signed comparisons).
bool CanStepNext(int32_t index, int count);
bool CanStepPrevious(int32_t index);

// The slideshow's wrap: the position a tick moves to.
int32_t NextSlideIndex(int32_t index, int count);

// The entry at the 1-based index: EStringListError with index - 1 when outside the list.
const std::string& EntryAt(const TStringList& list, int32_t index);
