#pragma once
// A slideshow never outruns its pictures: a tick that falls due while the shown
// picture is not yet complete on the screen waits until it is, then runs, and the
// show goes on at its delay from there. A picture slower than the delay slows the
// show, as a display that decoded while holding the window did.
class TfrmMain;

// Whether the shown picture is complete on the screen in the view the user looks
// at: the picture area's, and the full screen's too while it is on.
bool ShownPictureComplete(const TfrmMain& form);

// Makes Timer1's ticks wait for the shown picture. Once, after the view modes exist.
void PaceSlideshowByPictures(TfrmMain& form);
