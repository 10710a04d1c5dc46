#pragma once
// The toolbar's glyphs, 16 x 16 with transparent backgrounds, by image index.
#include "platform/controls/artwork.h"

class TImageList {
public:
    QPixmap Glyph(int imageIndex) const { return ToolbarGlyph(imageIndex); }
};
