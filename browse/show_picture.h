#pragma once
#include "browse/picture_preparer.h"

#include <string>

class BrowseWindow;

// Shows the picture file at path in the picture area, sized to its JPEG header.
// Failures go to the caller; the picture shown before stays on failure.
void ShowPicture(BrowseWindow& window, const std::string& path);

// Shows the entry of PictureFiles at PictureIndex, then writes counter and caption,
// and has the entry the next step onward shows made ready.
void ShowCurrentPicture(BrowseWindow& window, StepDirection onward = StepDirection::Forward);
