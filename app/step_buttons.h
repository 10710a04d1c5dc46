#pragma once
// The mouse's back and forward buttons step to the previous and next picture,
// over the window and the full screen alike, as they go back and forward in a
// browser.
class TfrmMain;

void InstallStepButtons(TfrmMain& window);
