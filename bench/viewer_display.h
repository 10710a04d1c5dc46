#pragma once
// The viewer's display path as a user meets it, for the benchmarks: the main
// window shown (offscreen), ShowPicture, and the paints that follow it.
#include <string>

class TfrmMain;
class TJPEGImage;

// The JPEG the window shows; null when it shows none.
const TJPEGImage* ShownJpeg(const TfrmMain& window);

// Shows the window and waits until it is exposed, so that it paints.
void ShowAndExpose(TfrmMain& window);

struct DisplayTimes {
    double visibleMs = 0;   // to the first paint holding the final pixels of the visible part
    double completeMs = 0;  // to the whole bitmap decoded, its news taken
    double longestStallMs = 0;  // the longest the event loop was kept from running
};

// ShowPicture, an immediate paint of the picture control, then the event loop run
// until the picture is decoded. Failures of ShowPicture (Exception) go to the caller.
DisplayTimes DisplayAndWait(TfrmMain& window, const std::string& path);
