#pragma once
// The viewer's display path as a user meets it, for the benchmarks: the main
// window shown (offscreen), ShowPicture, and the first paint of the picture.
#include <string>

class TfrmMain;

// Shows the window and waits until it is exposed, so that it paints.
void ShowAndExpose(TfrmMain& window);

// ShowPicture, then the first paint of the picture control done now instead of at
// the next turn of the event loop: that paint decodes the picture. Failures of
// ShowPicture (Exception) go to the caller.
void DisplayAndPaint(TfrmMain& window, const std::string& path);
