#pragma once
#include <string>

class TfrmMain;

// Shows the picture file at path in the picture area, sized to its JPEG header.
// Failures go to the caller; the picture shown before stays on failure.
void ShowPicture(TfrmMain& form, const std::string& path);

// Shows the entry of PictureFiles at PictureIndex, then writes counter and caption.
void ShowCurrentPicture(TfrmMain& form);
