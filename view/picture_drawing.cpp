#include "view/picture_drawing.h"

#include "platform/decoding/steady_rows.h"
#include "platform/failures.h"
#include "platform/picture/jpeg_image.h"
#include "platform/picture/orientation.h"
#include "platform/picture/shown_bitmap.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

namespace {

// A picture this many times the target's pixels or more is not drawn unsmoothed
// while its smooth self is made: sampling it would cost a cache miss a pixel.
constexpr qint64 kSampledAtMost = 32;

// From this zoom on, a picture pixel is a square of screen pixels.
constexpr double kSharpFrom = 2.0;

// Maps the shown pixels of a picture of `stored` size at one turn onto `target` at another.
QTransform Returned(QSize stored, int from, int to, const QRect& target)
{
    const QSize shown = OrientedSize(stored, to);
    return ShownFromStored(stored, from).inverted() * ShownFromStored(stored, to)
         * QTransform::fromScale(qreal(target.width()) / shown.width(), qreal(target.height()) / shown.height())
         * QTransform::fromTranslate(target.x(), target.y());
}

// Maps a stored bitmap of `stored` size onto `target`, turned by `orientation`.
QTransform Placed(QSize stored, int orientation, const QRect& target)
{
    const QSize shown = OrientedSize(stored, orientation);
    return ShownFromStored(stored, orientation)
         * QTransform::fromScale(qreal(target.width()) / shown.width(), qreal(target.height()) / shown.height())
         * QTransform::fromTranslate(target.x(), target.y());
}

// The stored pixels under `part` of the target, with a pixel around them for the
// smoothing to read, within the bitmap.
QRect StoredUnder(const QTransform& transform, const QRect& part, QSize stored)
{
    return transform.inverted().mapRect(QRectF(part)).toAlignedRect().adjusted(-1, -1, 1, 1)
         & QRect(QPoint(0, 0), stored);
}

// Bitmaps the samplers below read: the decoder's 3 bytes a pixel, or its colour-mapped byte.
bool Sampled(const QImage& image)
{
    return image.format() == QImage::Format_RGB888 || image.format() == QImage::Format_Indexed8;
}

// A view of `visible` of `image`, sharing its pixels.
QImage PartOf(const QImage& image, const QRect& visible)
{
    const int bytes = image.format() == QImage::Format_Indexed8 ? 1 : 3;
    QImage part(image.constBits() + qsizetype(visible.y()) * image.bytesPerLine() + qsizetype(visible.x()) * bytes,
                visible.width(), visible.height(), image.bytesPerLine(), image.format());
    if (image.format() == QImage::Format_Indexed8)
        part.setColorTable(image.colorTable());
    return part;
}

// The part of `image` under `part` of the target, enlarged onto it smoothly or
// as sharp squares: made 32-bit first (a screenful's worth at most), so the
// painter takes its fast paths for it.
void DrawEnlarged(QPainter& painter, const QImage& image, const QTransform& transform, const QRect& part,
                  Enlarged enlarged)
{
    const QRect visible = StoredUnder(transform, part, image.size());
    if (visible.isEmpty())
        return;
    const QImage piece = PartOf(image, visible).convertToFormat(QImage::Format_RGB32);
    if (piece.isNull())
        return;
    painter.save();
    painter.setClipRect(part, Qt::IntersectClip);
    painter.setTransform(QTransform::fromTranslate(visible.x(), visible.y()) * transform, true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, enlarged == Enlarged::Smooth);
    painter.drawImage(QPoint(0, 0), piece);
    painter.restore();
}

// Where each screen column and row of a part takes its stored pixel from. A turn
// or mirror maps a screen column to a stored column or a stored row, and a
// screen row likewise, so each is worked out once for the whole part.
struct SampleMap {
    bool across = true;  // stored x follows the screen's columns (no quarter turn)
    std::vector<qsizetype> columnOffset;     // across: the stored x's byte offset
    std::vector<const uchar*> columnLine;    // otherwise: the stored row's start
    std::vector<const uchar*> rowLine;       // across: the stored row's start
    std::vector<qsizetype> rowOffset;        // otherwise: the stored x's byte offset
};

SampleMap MapSamples(const QImage& image, const QTransform& back, const QRect& part, int bytes)
{
    const int width = image.width(), height = image.height();
    const auto storedX = [&](double value) { return qsizetype(std::clamp(int(std::floor(value)), 0, width - 1)) * bytes; };
    const auto storedY = [&](double value) {
        return image.constScanLine(std::clamp(int(std::floor(value)), 0, height - 1));
    };
    SampleMap map;
    map.across = std::abs(back.m11()) >= std::abs(back.m21());
    for (int c = 0; c < part.width(); ++c) {
        const double x = part.x() + c + 0.5;
        if (map.across)
            map.columnOffset.push_back(storedX(back.m11() * x + back.dx()));
        else
            map.columnLine.push_back(storedY(back.m12() * x + back.dy()));
    }
    for (int r = 0; r < part.height(); ++r) {
        const double y = part.y() + r + 0.5;
        if (map.across)
            map.rowLine.push_back(storedY(back.m22() * y + back.dy()));
        else
            map.rowOffset.push_back(storedX(back.m21() * y + back.dx()));
    }
    return map;
}

template <class Colour>
void SampleInto(QImage& out, const SampleMap& map, Colour colour)
{
    const int columns = out.width();
    for (int r = 0; r < out.height(); ++r) {
        auto* to = reinterpret_cast<QRgb*>(out.scanLine(r));
        if (map.across) {
            const uchar* line = map.rowLine[r];
            for (int c = 0; c < columns; ++c)
                to[c] = colour(line + map.columnOffset[c]);
        } else {
            const qsizetype offset = map.rowOffset[r];
            for (int c = 0; c < columns; ++c)
                to[c] = colour(map.columnLine[c] + offset);
        }
    }
}

// The part of `image` under `part` of the target, scaled down unsmoothed: each
// screen pixel the stored pixel under its middle, sampled into a 32-bit picture
// of the part drawn as it is. Only the pixels that show are read.
void DrawSampled(QPainter& painter, const QImage& image, const QTransform& transform, const QRect& part)
{
    QImage out(part.size(), QImage::Format_RGB32);
    if (out.isNull())
        return;
    const bool indexed = image.format() == QImage::Format_Indexed8;
    const SampleMap map = MapSamples(image, transform.inverted(), part, indexed ? 1 : 3);
    if (indexed) {
        QList<QRgb> colours = image.colorTable();
        colours.resize(256, qRgb(0, 0, 0));
        SampleInto(out, map, [&colours](const uchar* pixel) { return colours[*pixel]; });
    } else {
        SampleInto(out, map, [](const uchar* pixel) { return qRgb(pixel[0], pixel[1], pixel[2]); });
    }
    painter.drawImage(part.topLeft(), out);
}

// Until the smooth picture of a complete bitmap is made: what was made before
// for another size or turn, brought to this one, or else the bitmap's pixels
// sampled unsmoothed where that is cheap; otherwise nothing (the face shows).
void DrawUntilSmooth(QPainter& painter, const TJPEGImage& jpeg, const ShownBitmap& bitmap, const QRect& target,
                     int orientation, const QRect& part)
{
    int madeTurn = 1;
    const QImage made = bitmap.LastMade(&jpeg, madeTurn);
    if (!made.isNull()) {
        const QSize madeStored = OrientedSize(made.size(), madeTurn);
        painter.save();
        painter.setClipRect(part, Qt::IntersectClip);
        painter.setTransform(Returned(madeStored, madeTurn, orientation, target), true);
        painter.drawImage(QPoint(0, 0), made);
        painter.restore();
        return;
    }
    // Sampling every repeating row would have to make it first; a picture far
    // larger than the target costs a cache miss a pixel.
    const QImage& rows = jpeg.BitmapSoFar();
    const qint64 pixels = qint64(rows.width()) * rows.height();
    if (jpeg.Steady().period > 0 || pixels > kSampledAtMost * target.width() * target.height() || !Sampled(rows))
        return;
    DrawSampled(painter, rows, Placed(rows.size(), orientation, target), part);
}

}  // namespace

Enlarged EnlargedAt(double factor)
{
    return factor >= kSharpFrom ? Enlarged::Sharp : Enlarged::Smooth;
}

bool PrepareShownPicture(const TJPEGImage* jpeg, ShownBitmap& bitmap, QSize size, int orientation)
{
    if (!jpeg || jpeg->BitmapSoFar().isNull() || size.isEmpty()
        || !ShownBitmap::MadeAnew(jpeg->BitmapSoFar().size(), orientation, size)) {
        bitmap.Drop();
        return !jpeg || jpeg->IsDecoded();
    }
    if (!jpeg->IsDecoded())
        return false;
    bitmap.At(jpeg, size, orientation);
    return bitmap.IsSettled();
}

bool DrawShownPicture(QPainter& painter, TJPEGImage* jpeg, ShownBitmap& bitmap, const QRect& target, int orientation,
                      const QRect& exposed, Enlarged enlarged)
{
    const QRect part = exposed & target;
    if (!jpeg || part.isEmpty())
        return true;
    // A finer decoding under way: the coarser picture, enlarged, until it is complete.
    if (const QImage& standIn = jpeg->StandIn(); !standIn.isNull() && !jpeg->IsDecoded()) {
        if (Sampled(standIn))
            DrawEnlarged(painter, standIn, Placed(standIn.size(), orientation, target), part, Enlarged::Smooth);
        return false;
    }
    const QSize stored = jpeg->BitmapSoFar().size();
    if (stored.isEmpty())
        return jpeg->IsDecoded();
    const QSize shown = OrientedSize(stored, orientation);
    const bool scaled = shown != target.size();
    const bool reduced = scaled && ShownBitmap::MadeAnew(stored, orientation, target.size());
    if (reduced && jpeg->IsDecoded()) {
        QImage smooth = bitmap.Ready(jpeg, target.size(), orientation);
        if (smooth.isNull()) {
            DrawUntilSmooth(painter, *jpeg, bitmap, target, orientation, part);
            // Asked for once this paint is drawn: a picture made on a thread of its
            // own does not take the processor from it.
            smooth = bitmap.At(jpeg, target.size(), orientation);
            if (smooth.isNull())
                return false;
        }
        painter.drawImage(part.topLeft(), smooth, part.translated(-target.topLeft()));
        return true;
    }
    if (reduced) {
        // Its rows so far, drawn unsmoothed as they come, as far as that is cheap.
        bitmap.Drop();
        const qint64 pixels = qint64(stored.width()) * stored.height();
        if (pixels > kSampledAtMost * target.width() * target.height())
            return false;
    } else {
        bitmap.Drop();
    }
    const QTransform transform = Placed(stored, orientation, target);
    // Enlarged, a complete bitmap is scaled here, only where it shows.
    const QImage& rows = jpeg->BitmapSoFar();
    if (scaled && !reduced && jpeg->IsDecoded() && jpeg->Steady().period == 0 && Sampled(rows)) {
        DrawEnlarged(painter, rows, transform, part, enlarged);
        return true;
    }
    painter.save();
    painter.setClipRect(part, Qt::IntersectClip);
    painter.setTransform(transform, true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, scaled && !reduced && enlarged == Enlarged::Smooth);
    // Qt is built without exceptions; the decoding reports its failures itself.
    try {
        jpeg->Draw(painter, StoredUnder(transform, part, stored));
    } catch (const Exception&) {
    } catch (const std::bad_alloc&) {
    }
    painter.restore();
    // Scaled down unsmoothed is a stand-in until the smooth picture is made.
    return !reduced && jpeg->IsDecoded();
}
