#pragma once
// The eight ways a camera can store a picture, as its orientation tag numbers
// them (1 = rows as shown, 3 = upside down, 6 = to be turned a quarter clockwise,
// 8 = a quarter anticlockwise; 2, 4, 5 and 7 are those mirrored), and how stored
// pixels become shown ones.
#include <QImage>
#include <QSize>
#include <QTransform>

// The tag's values 1..8; anything else is taken as 1.
bool SwapsSides(int orientation);

// The shown size of a stored picture of `stored` size.
QSize OrientedSize(QSize stored, int orientation);

// The picture turned and mirrored as shown; the same image for 1 (no copy).
QImage Oriented(const QImage& stored, int orientation);

// Maps a stored picture of `stored` size onto its shown self, unscaled: a painter
// with it draws the stored pixels turned, with no turned copy.
QTransform ShownFromStored(QSize stored, int orientation);
