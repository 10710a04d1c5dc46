#pragma once
// The window's keys, after the picture viewers of GNOME and KDE:
//
//   Ctrl+O                                open a picture
//   Right, Space, Page Down, Alt+Right    next picture
//   Left, Backspace, Page Up, Alt+Left    previous picture
//   Home, Alt+Home                        first picture
//   End, Alt+End                          last picture
//   F5                                    start or stop the slideshow
//   Escape                                stop a running slideshow
//   Ctrl+Q                                exit
//   +, =, Ctrl++, Ctrl+=                  zoom in, about the middle of the picture area
//   -, Ctrl+-                             zoom out, likewise
//   Ctrl+I                                picture information, open and closed
//
// They act wherever the focus is, the delay box and the counter box included,
// with three exceptions: the focused slideshow button keeps Space and Return
// (Enter), the delay box always takes + and - as the signs it accepts (typing
// one starts an edit; there Ctrl with them zooms), and a box that the user is
// editing keeps its editing keys (the delay box Left, Right, Home, End,
// Backspace and Space; the counter box Left, Right, Home and End). A box is
// being edited from a click into it or a typed character until Return, Escape
// or the focus leaves it; a click on the picture area ends the editing and
// leaves the focus where it is.
// Up and Down always step the delay. All but Escape act in full screen too (on
// the full screen's view, for the zoom keys). The view modes' other keys (F11
// full screen, Ctrl+0, Ctrl+F, Ctrl+R) are bound apart, in view/view_mode_keys.
class QWidget;
class TfrmMain;

void InstallWindowKeys(TfrmMain& window);
// Open, next, previous, first, last, the slideshow, zoom and exit in another
// window that shows the pictures (the full-screen view), acting on the main window.
void InstallBrowsingKeys(QWidget& view, TfrmMain& window);
