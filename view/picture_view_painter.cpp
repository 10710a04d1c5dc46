#include "view/picture_view_painter.h"

#include "platform/controls/t_image.h"

#include <QPainter>

void PictureViewPainter::Set(bool active, QSize size, int orientation)
{
    size_ = size;
    orientation_ = orientation;
    if (active == active_) {
        image_.update();
        return;
    }
    active_ = active;
    if (active)
        image_.SetView([this](QPainter& painter, const QRect& exposed) { return paint(painter, exposed); });
    else
        image_.SetView(nullptr);
}

bool PictureViewPainter::paint(QPainter& painter, const QRect& exposed)
{
    const QImage shown = bitmap_.At(image_.Picture().Graphic(), size_, orientation_);
    if (shown.isNull())
        return false;
    // In screen pixels, one bitmap pixel on one screen pixel, from the top-left.
    painter.setClipRect(exposed);
    const qreal scale = image_.devicePixelRatioF();
    painter.scale(1 / scale, 1 / scale);
    painter.drawImage(QPoint(0, 0), shown);
    return true;
}
