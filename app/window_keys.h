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
//
// They act in the whole window, except that the control with the focus keeps
// the keys it uses itself: the spin box its text keys (Left, Right, Home, End,
// Backspace, Space), the counter box its cursor keys (Left, Right, Home, End),
// the slideshow button Space and Enter. Page Up and Down, the Alt-keys, F5,
// Escape and the Ctrl-keys act wherever the focus is. The view modes' keys
// (F11 full screen among them) are bound apart, in app/view_mode_keys.
class QWidget;
class TfrmMain;

void InstallWindowKeys(TfrmMain& window);
// Next, previous, first, last, the slideshow and exit in another window that
// shows the pictures (the full-screen view), acting on the main window.
void InstallBrowsingKeys(QWidget& view, TfrmMain& window);
