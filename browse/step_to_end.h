#pragma once
// Steps to the first or the last picture of the list, through ShowCurrentPicture.
// Nothing happens when the list is empty or the position is already there; a
// failed display leaves the position moved, as next and previous do.
class BrowseWindow;

void ShowFirstPicture(BrowseWindow& window);
void ShowLastPicture(BrowseWindow& window);
