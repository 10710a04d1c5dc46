#pragma once
// Steps to the first or the last picture of the list, through ShowCurrentPicture.
// Nothing happens when the list is empty or the position is already there; a
// failed display leaves the position moved, as next and previous do.
class TfrmMain;

void ShowFirstPicture(TfrmMain& form);
void ShowLastPicture(TfrmMain& form);
