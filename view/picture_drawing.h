#pragma once
// Draws a picture scaled and turned into a rectangle: the smooth bitmap once it is
// made, and until then the picture's own decoded rows through a transform (no
// smoothing, no copy, at the cost of the exposed part alone). At its unscaled size
// the picture is always drawn through the transform.
#include <QRect>

class QPainter;
class ShownBitmap;
class TGraphic;

// Painter, target and exposed in screen pixels. True when what was drawn is the
// picture as it will stay (nothing to draw counts too).
bool DrawShownPicture(QPainter& painter, TGraphic* picture, ShownBitmap& bitmap, const QRect& target, int orientation,
                      const QRect& exposed);

// Asks `bitmap` for what DrawShownPicture would draw smooth, so its making starts
// before the next paint. True when there is nothing left to wait for.
bool PrepareShownPicture(TGraphic* picture, ShownBitmap& bitmap, QSize size, int orientation);
