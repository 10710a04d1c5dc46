#include "view/view_geometry.h"

#include "view/zoom_steps.h"
#include "platform/decoding/jpeg_scale.h"
#include "platform/picture/fitted_size.h"

#include <algorithm>
#include <cmath>

namespace {

// A zoomed picture area stays this far within the widgets' limit on a side
// (Qt's QWIDGETSIZE_MAX), with room for its edges and its place under the toolbar.
constexpr int kMostSide = (1 << 24) - 1 - 4096;
// A wheel notch, in Qt's unit of angle: one zoom step.
constexpr int kNotch = 120;

int Up(double value)
{
    return int(std::ceil(value));
}

}  // namespace

QSize FittedBoxSize(QSize picture, QSize area, int edges)
{
    if (picture.isEmpty())
        return QSize(0, 0);
    const QSize inside = (area - QSize(edges, edges)).expandedTo(QSize(1, 1));
    return FittedSize(picture, inside) + QSize(edges, edges);
}

void ViewGeometry::ResizeRoom(QSize room)
{
    pan_ += QPoint((room_.width() - room.width()) / 2, (room_.height() - room.height()) / 2);
    room_ = room;
}

void ViewGeometry::SetView(WindowView view)
{
    zoom_ = view == WindowView::Zoomed ? Factor() : 1;
    view_ = view;
}

int ViewGeometry::edges() const
{
    return Up(2 * frame_ * scale_);
}

// The room in screen pixels, as a fitted picture may fill it.
QSize ViewGeometry::fitRoom() const
{
    return QSize(int(std::floor(room_.width() * scale_)), int(std::floor(room_.height() * scale_)));
}

double ViewGeometry::Factor() const
{
    switch (view_) {
    case WindowView::ActualSize:
        return 1;
    case WindowView::Zoomed:
        return zoom_;
    case WindowView::FitToWindow:
        break;
    }
    const QSize drawn = DrawnSize();
    if (picture_.isEmpty() || drawn.isEmpty())
        return 1;
    // The longer side: the one rounding moves least.
    return picture_.width() >= picture_.height() ? double(drawn.width()) / picture_.width()
                                                 : double(drawn.height()) / picture_.height();
}

QSize ViewGeometry::DrawnSize() const
{
    if (picture_.isEmpty())
        return QSize(0, 0);
    switch (view_) {
    case WindowView::ActualSize:
        return picture_;
    case WindowView::Zoomed:
        return ZoomedSize(picture_, zoom_);
    case WindowView::FitToWindow:
        break;
    }
    return FittedBoxSize(picture_, fitRoom(), edges()) - QSize(edges(), edges());
}

QSize ViewGeometry::BoxSize() const
{
    if (picture_.isEmpty())
        return QSize(0, 0);
    if (view_ == WindowView::ActualSize)
        return picture_;
    return DrawnSize() + QSize(edges(), edges());
}

QSize ViewGeometry::BoxExtent() const
{
    const QSize box = BoxSize();
    return QSize(Up(box.width() / scale_), Up(box.height() / scale_));
}

QSize ViewGeometry::pictureExtent() const
{
    const QSize drawn = DrawnSize();
    return QSize(Up(drawn.width() / scale_), Up(drawn.height() / scale_));
}

int ViewGeometry::DecodeScale() const
{
    // Turning swaps both sizes' sides alike, so the turned sizes give the same scale.
    return JpegScaleNumerator(picture_, DrawnSize());
}

QSize ViewGeometry::ScrollRange() const
{
    return (BoxExtent() - room_).expandedTo(QSize(0, 0));
}

QPoint ViewGeometry::Pan() const
{
    const QSize range = ScrollRange();
    return QPoint(std::clamp(pan_.x(), 0, range.width()), std::clamp(pan_.y(), 0, range.height()));
}

bool ViewGeometry::CanPan() const
{
    return !picture_.isEmpty() && !ScrollRange().isNull();
}

QPoint ViewGeometry::BoxOffset() const
{
    if (view_ == WindowView::ActualSize)
        return QPoint(0, 0);
    const QSize box = BoxExtent();
    return QPoint(std::max(0, (room_.width() - box.width()) / 2), std::max(0, (room_.height() - box.height()) / 2));
}

QRect ViewGeometry::BoxRect() const
{
    return QRect(BoxOffset() - Pan(), BoxExtent());
}

QRect ViewGeometry::PictureRect() const
{
    if (picture_.isEmpty())
        return {};
    return QRect(BoxRect().topLeft() + QPoint(frame_, frame_), pictureExtent());
}

QRect ViewGeometry::ScreenPictureRect() const
{
    const QRect rect = PictureRect();
    if (rect.isEmpty())
        return {};
    const QSize drawn = DrawnSize();
    const QSize room = fitRoom();
    // A side larger than the room never leaves a strip of the room uncovered.
    const auto side = [this](int start, int drawnSide, int roomSide) {
        const int at = int(std::lround(start * scale_));
        return drawnSide > roomSide ? std::clamp(at, roomSide - drawnSide, 0) : at;
    };
    return QRect(QPoint(side(rect.x(), drawn.width(), room.width()), side(rect.y(), drawn.height(), room.height())),
                 drawn);
}

void ViewGeometry::PanBy(QPoint delta)
{
    pan_ = Pan() - delta;
    pan_ = Pan();
}

void ViewGeometry::CentrePan()
{
    // Kept as it is even where the box fits: a room that shrinks later still
    // shows the middle.
    const QSize over = BoxExtent() - room_;
    pan_ = QPoint(over.width() / 2, over.height() / 2);
}

double ViewGeometry::mostZoom() const
{
    return MostZoomWithin(picture_, kMostSide);
}

void ViewGeometry::ZoomTo(double factor, std::optional<QPointF> anchor)
{
    const double to = std::clamp(factor, SmallestZoom(), std::max(SmallestZoom(), std::min(LargestZoom(), mostZoom())));
    const QRect shows = BoxRect() & QRect(QPoint(0, 0), room_);
    const QPointF at = anchor ? *anchor : QRectF(shows.isEmpty() ? QRect(QPoint(0, 0), room_) : shows).center();
    const QPointF origin = PictureRect().topLeft();
    const QPointF point = (at - origin) * scale_ / Factor();  // in picture pixels
    view_ = WindowView::Zoomed;
    zoom_ = to;
    const QPointF wanted = QPointF(BoxOffset() + QPoint(frame_, frame_)) + point * to / scale_ - at;
    pan_ = QPoint(int(std::lround(wanted.x())), int(std::lround(wanted.y())));
}

bool ViewGeometry::ZoomSteps(int steps, std::optional<QPointF> anchor)
{
    // Without a picture there is nothing to zoom: the next one opens in the view
    // the user has.
    if (picture_.isEmpty())
        return false;
    const double from = Factor();
    const double to = ZoomStepFrom(from, steps, mostZoom());
    if (to != from)
        ZoomTo(to, anchor);
    return true;
}

int ViewGeometry::WheelNotches(int angle)
{
    wheelRest_ += angle;
    const int notches = wheelRest_ / kNotch;
    wheelRest_ -= notches * kNotch;
    return notches;
}
