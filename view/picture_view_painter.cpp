#include "view/picture_view_painter.h"

#include "view/picture_drawing.h"
#include "platform/controls/t_image.h"

#include <QPainter>

PictureViewPainter::PictureViewPainter(TImage& image) : image_(image), bitmap_([&image] { image.update(); }) {}

void PictureViewPainter::Set(bool active, QSize size, int orientation, Enlarged enlarged)
{
    size_ = size;
    orientation_ = orientation;
    enlarged_ = enlarged;
    if (active != active_) {
        active_ = active;
        if (active)
            image_.SetView([this](QPainter& painter, const QRect& exposed) { return paint(painter, exposed); });
        else
            image_.SetView(nullptr);
    }
    // The smooth picture is asked for by the paint this asks for, once that has
    // drawn what there is: a change of view shows at once.
    if (!active)
        bitmap_.Drop();
    image_.update();
}

bool PictureViewPainter::Prepare()
{
    return !active_ || PrepareShownPicture(image_.Picture().Jpeg(), bitmap_, size_, orientation_);
}

bool PictureViewPainter::paint(QPainter& painter, const QRect& exposed)
{
    // In screen pixels, one bitmap pixel on one screen pixel, from the top-left.
    painter.setClipRect(exposed);
    const qreal scale = image_.devicePixelRatioF();
    painter.scale(1 / scale, 1 / scale);
    const QRect screenExposed = QTransform::fromScale(scale, scale).mapRect(QRectF(exposed)).toAlignedRect();
    return DrawShownPicture(painter, image_.Picture().Jpeg(), bitmap_, QRect(QPoint(0, 0), size_), orientation_,
                            screenExposed, enlarged_);
}
