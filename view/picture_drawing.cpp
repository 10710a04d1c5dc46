#include "view/picture_drawing.h"

#include "platform/decoding/steady_rows.h"
#include "platform/failures.h"
#include "platform/picture/jpeg_image.h"
#include "platform/picture/orientation.h"
#include "platform/picture/shown_bitmap.h"

#include <QPainter>

#include <new>

namespace {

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

void DrawShownPicture(QPainter& painter, TGraphic* picture, ShownBitmap& bitmap, const QRect& target, int orientation,
                      const QRect& exposed)
{
    auto* jpeg = dynamic_cast<TJPEGImage*>(picture);
    const QRect part = exposed & target;
    if (!jpeg || part.isEmpty())
        return;
    const QSize stored = jpeg->BitmapSoFar().size();
    if (stored.isEmpty())
        return;
    const bool scaled = NeedsScaling(*jpeg, target.size(), orientation);
    if (scaled) {
        const QImage smooth = bitmap.At(picture, target.size(), orientation);
        if (!smooth.isNull()) {
            painter.drawImage(part.topLeft(), smooth, part.translated(-target.topLeft()));
            return;
        }
        // Drawn unscaled, every repeating row would have to be made first.
        if (jpeg->Steady().period > 0)
            return;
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
}
