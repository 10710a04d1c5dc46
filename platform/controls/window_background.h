#pragma once
// What the window system shows in a window's newly exposed area (a window made
// larger, or uncovered) before the program has painted it: under X11, Qt leaves
// a window without a background, so the server shows whatever was there (black,
// or the window that covered it) until the paint comes. This gives the window a
// background colour of its own, which the server paints at once.
class QColor;
class QWidget;

// For a top-level widget whose native window exists; nothing outside X11.
void FillExposedAreasWith(QWidget& window, const QColor& colour);
