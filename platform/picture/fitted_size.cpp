/*
 * Shrinks a picture's size to fit a box, keeping its proportions, and never enlarges it.
 */
#include "platform/picture/fitted_size.h"

QSize FittedSize(const QSize& picture, const QSize& box)
{
    if (picture.isEmpty() || box.isEmpty())
        return QSize(0, 0);
    if (picture.width() <= box.width() && picture.height() <= box.height())
        return picture;
    // A 1000 x 1 picture in a 100 x 100 box scales to 100 x 0, which expandedTo makes 100 x 1.
    return picture.scaled(box, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
}
