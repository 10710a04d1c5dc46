#pragma once
#include "browse/picture_preparer.h"

#include <string>

class BrowseWindow;

// Shows the picture file at path in the picture area, sized to its JPEG header.
// Failures go to the caller; the picture shown before stays on failure.
void ShowPicture(BrowseWindow& window, const std::string& path);

// Shows the picture file at path again after it changed on disk: read and decoded
// as a display does, in the view as it is (zoom, fit, full screen, turn and scroll
// position kept). Failures go to the caller; the picture shown stays on failure.
void ShowPictureAgain(BrowseWindow& window, const std::string& path);

// Shows the entry of PictureFiles at PictureIndex, then writes counter and caption,
// and has the entry the next step onward shows made ready.
void ShowCurrentPicture(BrowseWindow& window, StepDirection onward = StepDirection::Forward);
