#pragma once
// Draws Image1's picture fitted, zoomed, turned or any of these, in place of its
// own unscaled drawing, while the view modes ask for that; otherwise Image1 draws
// as always.
#include "view/picture_drawing.h"
#include "platform/picture/shown_bitmap.h"

#include <QSize>

class QPainter;
class QRect;
class TImage;

class PictureViewPainter {
public:
    explicit PictureViewPainter(TImage& image);

    // Whether this painter draws Image1's picture, at `size` screen pixels turned by
    // `orientation`, its pixels shown `enlarged` where it is drawn larger than
    // decoded; off gives Image1 its own drawing back.
    void Set(bool active, QSize size, int orientation, Enlarged enlarged = Enlarged::Smooth);
    // Starts making the smooth picture when the decoding has ended. True when the
    // picture is drawn as it will stay.
    bool Prepare();

private:
    // Whether it drew the whole picture, final.
    bool paint(QPainter& painter, const QRect& exposed);

    TImage& image_;
    bool active_ = false;
    QSize size_;
    int orientation_ = 1;
    Enlarged enlarged_ = Enlarged::Smooth;
    ShownBitmap bitmap_;
};
