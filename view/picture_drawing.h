#pragma once
// Draws a picture scaled and turned into a rectangle. Scaled down: the smooth
// bitmap once it is made, and until then the picture's own decoded rows through a
// transform (no smoothing, no copy, at the cost of the exposed part alone). At its
// unscaled size or enlarged, always through the transform, so only the exposed part
// is ever scaled: smoothly up to twice the picture's size, and beyond as sharp
// squares of its pixels. While a finer decoding is under way, the complete bitmap
// of the coarser one, enlarged, stands in for it.
#include <QRect>

class QPainter;
class ShownBitmap;
class TJPEGImage;

// How an enlarged picture's pixels show.
enum class Enlarged { Smooth, Sharp };

// Painter, target and exposed in screen pixels; a picture that is no JPEG draws
// nothing. True when what was drawn is the picture as it will stay (nothing to
// draw counts too).
bool DrawShownPicture(QPainter& painter, TJPEGImage* jpeg, ShownBitmap& bitmap, const QRect& target, int orientation,
                      const QRect& exposed, Enlarged enlarged = Enlarged::Smooth);

// Asks `bitmap` for what DrawShownPicture would draw smooth, so its making starts
// before the next paint. True when there is nothing left to wait for.
bool PrepareShownPicture(const TJPEGImage* jpeg, ShownBitmap& bitmap, QSize size, int orientation);

// How a view zoomed `factor` times (screen pixels per picture pixel) shows its
// enlarged pixels: sharp squares from 200 % on.
Enlarged EnlargedAt(double factor);
