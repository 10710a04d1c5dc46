#pragma once
// The program's own pixel art: the toolbar glyphs and the application icon.
// Both need a running QGuiApplication.
#include <QIcon>
#include <QPixmap>

// The 16 x 16 toolbar glyph with the given image-list index: 7 open, 43 exit,
// 26 previous, 24 next. Any other index gives a null pixmap.
QPixmap ToolbarGlyph(int imageIndex);

// The film-projector icon: drawn at 16 and 32 pixels, with nearest-neighbour
// enlargements of the 32-pixel drawing so large title bars show it crisp.
QIcon ApplicationIcon();
