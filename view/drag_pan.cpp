/*
 * Follows one left-button drag through a single optional point, which has a value exactly while a
 * drag is under way. A press sets it, each move measures from it and advances it, and a release, a
 * stop or a move without the button clears it.
 */
#include "view/drag_pan.h"

#include <QMouseEvent>
#include <QWidget>

bool DragPan::Press(const QMouseEvent& event, bool canPan)
{
    if (event.button() != Qt::LeftButton || !canPan)
        return false;
    from_ = event.globalPosition().toPoint();
    return true;
}

std::optional<QPoint> DragPan::Move(const QMouseEvent& event)
{
    if (!from_)
        return std::nullopt;
    if (!(event.buttons() & Qt::LeftButton)) {  // its release went elsewhere
        from_.reset();
        return std::nullopt;
    }
    const QPoint now = event.globalPosition().toPoint();
    const QPoint moved = now - *from_;
    // Each result is a step, not a total: a pointer going from x 100 to 110 to 115 gives 10, then
    // 5.
    from_ = now;
    return moved;
}

bool DragPan::Release(const QMouseEvent& event)
{
    if (event.button() != Qt::LeftButton || !from_)
        return false;
    from_.reset();
    return true;
}

void DragPan::ShowPointer(QWidget& widget, bool canPan) const
{
    if (from_)
        widget.setCursor(Qt::ClosedHandCursor);
    else if (canPan)
        widget.setCursor(Qt::OpenHandCursor);
    else
        widget.unsetCursor();
}
