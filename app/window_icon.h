#pragma once
// The window manager reads a window's icons as it frames it: five sizes, about
// 350 KB, which hold the first frame back by a millisecond or two. Given once
// the window's first frame is on the screen, they cost the picture nothing.

class QWidget;

// The application's icon, given to every window once window has been exposed
// and painted for the first time (at once when it has no native window yet).
void GiveApplicationIconAfterFirstFrame(QWidget& window);
