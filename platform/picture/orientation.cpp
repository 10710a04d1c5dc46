/*
 * Two routes from stored to shown pixels that must agree case by case: Oriented builds a turned
 * image, ShownFromStored gives the matching matrix.
 */
#include "platform/picture/orientation.h"

namespace {

QImage TurnedRight(const QImage& image, int quarters)
{
    return image.transformed(QTransform().rotate(90.0 * quarters));
}

}  // namespace

bool SwapsSides(int orientation)
{
    return orientation >= 5 && orientation <= 8;
}

QSize OrientedSize(QSize stored, int orientation)
{
    return SwapsSides(orientation) ? stored.transposed() : stored;
}

QImage Oriented(const QImage& stored, int orientation)
{
    switch (orientation) {
    case 2: return stored.mirrored(true, false);
    case 3: return stored.mirrored(true, true);
    case 4: return stored.mirrored(false, true);
    // Turned first, then mirrored: the turn exchanges the axes, so mirroring first would give the
    // result of 7.
    case 5: return TurnedRight(stored, 1).mirrored(true, false);
    case 6: return TurnedRight(stored, 1);
    case 7: return TurnedRight(stored, 1).mirrored(false, true);
    case 8: return TurnedRight(stored, 3);
    default: return stored;
    }
}

QTransform ShownFromStored(QSize stored, int orientation)
{
    // The offsets, in stored sides, bring negated coordinates back to start at 0: for 6 at 400 x
    // 300, x' = 300 - y and y' = x, so (0, 300) lands on (0, 0).
    const qreal w = stored.width();
    const qreal h = stored.height();
    switch (orientation) {
    case 2: return QTransform(-1, 0, 0, 1, w, 0);
    case 3: return QTransform(-1, 0, 0, -1, w, h);
    case 4: return QTransform(1, 0, 0, -1, 0, h);
    case 5: return QTransform(0, 1, 1, 0, 0, 0);
    case 6: return QTransform(0, 1, -1, 0, h, 0);
    case 7: return QTransform(0, -1, -1, 0, h, w);
    case 8: return QTransform(0, -1, 1, 0, 0, w);
    default: return QTransform();
    }
}
