#pragma once
#include <string>
#include <string_view>

class TStringList;

// Appends folder + name for every regular file (links followed) of folder whose name
// ends in ".jpg" in any ASCII letter case and does not begin with ".", in the order
// the file system returns them. folder is a path part ending in its delimiter, or
// empty for the current folder. Ends quietly at the first failure.
void ListFolderPictures(const std::string& folder, TStringList& into);

// True when name ends in ".jpg", ASCII letter case ignored, and is not hidden.
bool IsListedPictureName(std::string_view name);
