#pragma once
// A picture's pixels as a view shows them: its decoded bitmap scaled down to a
// given size (smoothly) and turned by an orientation. What was made last is kept
// for repaints.
#include <QImage>
#include <QSize>

class TGraphic;

class ShownBitmap {
public:
    // `picture`'s pixels at exactly `size` screen pixels, turned by `orientation`,
    // once its decoding has ended (whatever scale it decoded at). Null before, and
    // when there is nothing to show.
    QImage At(const TGraphic* picture, QSize size, int orientation);

private:
    qint64 source_ = 0;  // the bitmap it was made from
    QSize size_;
    int orientation_ = 1;
    QImage made_;
};
