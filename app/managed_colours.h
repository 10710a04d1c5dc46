#pragma once
// Pictures show in the colours their profiles say, converted to the display's
// profile: the context menu's switch ("Colours as the picture's profile says", on
// at start) and the display's profile, followed while the program runs. A change
// of either converts the shown picture again and makes the next one ready anew.
class TfrmMain;

// Once, after the view modes exist and before any picture is loaded.
void ManageColours(TfrmMain& window);
// The switch, as the context menu's entry sets it.
void SetColoursManaged(TfrmMain& window, bool on);
