/*
 * Filters the events of the window's viewport and image: a wheel turn with Ctrl goes to the wheel
 * callback, and a drag on the image becomes a new scroll position. The geometry is asked for at
 * each use, so no copy here goes stale.
 */
#include "view/window_pointer.h"

#include "view/window_room.h"
#include "platform/controls/form_client.h"
#include "platform/controls/t_image.h"

#include <QMouseEvent>
#include <QScrollBar>
#include <QWheelEvent>

WindowPointer::WindowPointer(const PictureWindow& window, WindowRoom& room, std::function<ViewGeometry()> geometry,
                             std::function<void(int angle, QPoint at)> wheel)
    : viewport_(window.client->viewport()),
      image_(window.image),
      imageWidget_(*window.image),
      room_(room),
      geometry_(std::move(geometry)),
      wheel_(std::move(wheel))
{
    // A changed scroll range can decide whether the picture can be dragged, so the pointer is
    // shown anew.
    for (QScrollBar* bar : {window.client->horizontalScrollBar(), window.client->verticalScrollBar()})
        connect(bar, &QScrollBar::rangeChanged, this, &WindowPointer::Update);
    window.client->viewport()->installEventFilter(this);
    window.image->installEventFilter(this);
}

void WindowPointer::Update()
{
    drag_.ShowPointer(imageWidget_, geometry_().CanPan());
}

bool WindowPointer::eventFilter(QObject* watched, QEvent* event)
{
    // Compared, never called: the window's parts may be going already.
    if (watched == viewport_ && event->type() == QEvent::Wheel) {
        auto* wheel = static_cast<QWheelEvent*>(event);
        // Without Ctrl the turn goes on to the viewport unfiltered.
        if (!(wheel->modifiers() & Qt::ControlModifier))
            return false;
        const QPoint angle = wheel->angleDelta();
        // A sideways turn counts when there is no vertical one: (0, 120) gives 120, (-120, 0)
        // gives -120.
        wheel_(angle.y() != 0 ? angle.y() : angle.x(), wheel->position().toPoint());
        return true;
    }
    if (watched == image_)
        return drag(event);
    return false;
}

bool WindowPointer::drag(QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        if (!drag_.Press(*static_cast<QMouseEvent*>(event), geometry_().CanPan()))
            return false;
        Update();
        return true;
    case QEvent::MouseMove: {
        const bool dragging = drag_.Dragging();
        const std::optional<QPoint> moved = drag_.Move(*static_cast<QMouseEvent*>(event));
        if (!moved) {
            // The drag may have ended in this move.
            if (dragging)
                Update();
            return false;
        }
        ViewGeometry geometry = geometry_();
        // PanBy holds the pan to the range: at pan 10, a drag of 30 to the right gives -20, taken
        // as 0.
        geometry.PanBy(*moved);
        room_.ScrollTo(geometry.Pan());
        return true;
    }
    case QEvent::MouseButtonRelease:
        if (!drag_.Release(*static_cast<QMouseEvent*>(event)))
            return false;
        Update();
        return true;
    default:
        return false;
    }
}
