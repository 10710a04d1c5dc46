#include "view/picture_drawing.h"

#include "platform/decoding/steady_rows.h"
#include "platform/failures.h"
#include "platform/picture/jpeg_image.h"
#include "platform/picture/orientation.h"
#include "platform/picture/shown_bitmap.h"

#include <QPainter>

#include <new>

namespace {

// A picture this many times the target's pixels or more is not drawn unsmoothed
// while its smooth self is made: sampling it would cost a cache miss a pixel.
constexpr qint64 kSampledAtMost = 32;

// Maps the shown pixels of a picture of `stored` size at one turn onto `target` at another.
QTransform Returned(QSize stored, int from, int to, const QRect& target)
{
    const QSize shown = OrientedSize(stored, to);
    return ShownFromStored(stored, from).inverted() * ShownFromStored(stored, to)
         * QTransform::fromScale(qreal(target.width()) / shown.width(), qreal(target.height()) / shown.height())
         * QTransform::fromTranslate(target.x(), target.y());
}

bool NeedsScaling(const TJPEGImage& picture, QSize size, int orientation)
{
    return OrientedSize(picture.BitmapSoFar().size(), orientation) != size;
}

}  // namespace

bool PrepareShownPicture(TGraphic* picture, ShownBitmap& bitmap, QSize size, int orientation)
{
    const auto* jpeg = dynamic_cast<const TJPEGImage*>(picture);
    if (!jpeg || jpeg->BitmapSoFar().isNull() || size.isEmpty() || !NeedsScaling(*jpeg, size, orientation)) {
        bitmap.Drop();
        return !jpeg || jpeg->IsDecoded();
    }
    if (!jpeg->IsDecoded())
        return false;
    bitmap.At(picture, size, orientation);
    return bitmap.IsSettled();
}

bool DrawShownPicture(QPainter& painter, TGraphic* picture, ShownBitmap& bitmap, const QRect& target, int orientation,
                      const QRect& exposed)
{
    auto* jpeg = dynamic_cast<TJPEGImage*>(picture);
    const QRect part = exposed & target;
    if (!jpeg || part.isEmpty())
        return true;
    const QSize stored = jpeg->BitmapSoFar().size();
    if (stored.isEmpty())
        return jpeg->IsDecoded();
    const bool scaled = NeedsScaling(*jpeg, target.size(), orientation);
    if (scaled) {
        const QImage smooth = bitmap.At(picture, target.size(), orientation);
        if (!smooth.isNull()) {
            painter.drawImage(part.topLeft(), smooth, part.translated(-target.topLeft()));
            return true;
        }
        // Until then, what was made before for another size or turn, brought to this one.
        int madeTurn = 1;
        const QImage made = bitmap.LastMade(picture, madeTurn);
        if (!made.isNull()) {
            const QSize madeStored = OrientedSize(made.size(), madeTurn);
            painter.save();
            painter.setClipRect(part, Qt::IntersectClip);
            painter.setTransform(Returned(madeStored, madeTurn, orientation, target), true);
            painter.drawImage(QPoint(0, 0), made);
            painter.restore();
            return false;
        }
        // Drawn unsmoothed, every repeating row would have to be made first.
        const qint64 pixels = qint64(stored.width()) * stored.height();
        if (jpeg->Steady().period > 0 || pixels > kSampledAtMost * target.width() * target.height())
            return false;
    }
    const QSize shown = OrientedSize(stored, orientation);
    const QTransform transform = ShownFromStored(stored, orientation)
                               * QTransform::fromScale(qreal(target.width()) / shown.width(),
                                                       qreal(target.height()) / shown.height())
                               * QTransform::fromTranslate(target.x(), target.y());
    const QRect visible = transform.inverted().mapRect(QRectF(part)).toAlignedRect() & QRect(QPoint(0, 0), stored);
    painter.save();
    painter.setClipRect(part, Qt::IntersectClip);
    painter.setTransform(transform, true);
    // Qt is built without exceptions; the decoding reports its failures itself.
    try {
        jpeg->Draw(painter, visible);
    } catch (const Exception&) {
    } catch (const std::bad_alloc&) {
    }
    painter.restore();
    // Scaled unsmoothed is a stand-in until the smooth picture is made.
    return !scaled && jpeg->IsDecoded();
}
