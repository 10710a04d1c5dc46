#pragma once
// Opening one chosen picture file, whichever way it was chosen: the open dialog,
// the command line or a drop on the window.
#include <string>

class BrowseWindow;

// Shows file; only once it shows, its folder's listing replaces the list, the
// position is found and the caption and counter follow. A failure to show leaves
// the list, position, counter and caption as they were. The path is taken by
// value: callers may name an entry of the list that this empties.
void OpenPictureFile(BrowseWindow& window, std::string file);
