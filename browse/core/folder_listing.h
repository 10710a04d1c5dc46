#pragma once
#include <string>
#include <string_view>

class TStringList;

// Appends folder + name for every regular file (links followed) of folder whose name
// ends in a JPEG extension (IsJpegExtension) and does not begin with ".", in name order:
// byte by byte with ASCII letters taken as capitals, as the classic desktop's file
// system orders a folder, then plain byte order for names equal but for case, so the
// order never depends on the file system's. folder is a path part ending in its
// delimiter, or empty for the current folder. Ends quietly at the first failure,
// listing what it found so far.
void ListFolderPictures(const std::string& folder, TStringList& into);

// True when name ends in ".jpg", ".jpeg", ".jpe" or ".jfif", ASCII letter case
// ignored, and is not hidden.
bool IsListedPictureName(std::string_view name);

// The listing's name order: true when a comes before b. Full paths of one folder
// compare as their names do.
bool ListedBefore(std::string_view a, std::string_view b);
