#include "platform/picture/shown_bitmap.h"

#include "platform/picture/jpeg_image.h"
#include "platform/picture/orientation.h"

QImage ShownBitmap::At(const TGraphic* picture, QSize size, int orientation)
{
    const auto* jpeg = dynamic_cast<const TJPEGImage*>(picture);
    if (!jpeg || !jpeg->IsDecoded() || jpeg->Bitmap().isNull() || size.isEmpty())
        return QImage();
    const QImage& bitmap = jpeg->Bitmap();
    if (bitmap.cacheKey() == source_ && size == size_ && orientation == orientation_)
        return made_;
    // Scaled as stored, then turned: a turn swaps the sides of a size back too.
    const QSize stored = OrientedSize(size, orientation);
    made_ = Oriented(bitmap.size() == stored ? bitmap
                                             : bitmap.scaled(stored, Qt::IgnoreAspectRatio, Qt::SmoothTransformation),
                     orientation);
    source_ = bitmap.cacheKey();
    size_ = size;
    orientation_ = orientation;
    return made_;
}
