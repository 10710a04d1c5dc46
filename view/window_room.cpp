#include "view/window_room.h"

#include "platform/controls/form_client.h"
#include "platform/controls/t_scroll_box.h"

#include <QScrollBar>

// Home is read once, here, so the area must still be at its designed place.
WindowRoom::WindowRoom(const PictureWindow& window) : window_(window), home_(window.area->pos()) {}

ViewGeometry WindowRoom::Geometry(ViewGeometry view) const
{
    view.SetScale(window_.window->devicePixelRatioF());
    view.SetFrame(window_.area->frameWidth());
    // Fitted, the picture needs no scroll bar: it takes the client area without them.
    if (view.View() == WindowView::FitToWindow)
        view.SetRoom(window_.client->FullSize() - QSize(home_.x(), home_.y()));
    else
        view.SetRoom(visibleRoom());
    view.SetPan(QPoint(window_.client->horizontalScrollBar()->value(), window_.client->verticalScrollBar()->value()));
    return view;
}

// The room that shows beside the scroll bars the picture area needs.
QSize WindowRoom::visibleRoom() const
{
    // Home is added so the size asked about starts at the client's origin: with home (0, 40), an
    // 800 x 600 area asks for 800 x 640.
    const QSize home(home_.x(), home_.y());
    return window_.client->VisibleSizeFor(home + window_.area->size()) - home;
}

QPointF WindowRoom::RoomPoint(std::optional<QPoint> at) const
{
    return QPointF((at ? *at : ShownArea().center()) - home_);
}

QRect WindowRoom::ShownArea() const
{
    QWidget* viewport = window_.client->viewport();
    const QRect area(window_.area->mapTo(viewport, QPoint(0, 0)), window_.area->size());
    const QRect shown = area & viewport->rect();
    return shown.isEmpty() ? viewport->rect() : shown;
}

bool WindowRoom::AreaGrowsTo(const ViewGeometry& geometry) const
{
    const QSize extent = geometry.BoxExtent();
    const QSize area = window_.area->size();
    return extent != area && extent.width() >= area.width() && extent.height() >= area.height();
}

void WindowRoom::SizeArea(const ViewGeometry& geometry)
{
    // Both sides at once: placed as the new box is, the area keeping one side of
    // its old size could reach past the room and bring scroll bars for a moment.
    if (geometry.BoxExtent() != window_.area->size())
        window_.area->SetSize(geometry.BoxSize());
}

void WindowRoom::MoveArea(QPoint offset)
{
    // Counted from home, so repeated calls do not add up.
    window_.area->MoveTo(home_ + offset);
}

void WindowRoom::ScrollTo(QPoint pan)
{
    window_.client->horizontalScrollBar()->setValue(pan.x());
    window_.client->verticalScrollBar()->setValue(pan.y());
}

void WindowRoom::ScrollAsPlaced(ViewGeometry geometry)
{
    geometry.SetRoom(visibleRoom());
    ScrollTo(geometry.Pan());
}
