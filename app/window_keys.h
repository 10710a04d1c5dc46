#pragma once
// The command table's keys (view/command_table.h) in the main window and the
// full-screen view, and the keys the window's controls keep from them: the
// focused slideshow button Space, the delay box + and - as signs, and a box that
// the user is editing its editing keys. A box is being edited from a click into
// it or a typed character until Return, Escape or the focus leaves it; a click on
// the picture area ends the editing and leaves the focus where it is.
class TfrmMain;

// Once the view modes exist.
void InstallWindowKeys(TfrmMain& window);
