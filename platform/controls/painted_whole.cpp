#include "platform/controls/painted_whole.h"

#include <QWidget>
#include <QWindow>

bool IsOutOfSight(const QWidget& widget)
{
    if (!widget.isVisible() || widget.visibleRegion().isEmpty())
        return true;
    const QWindow* window = widget.window()->windowHandle();
    return !window || !window->isExposed();
}

void PaintedWhole::Reset()
{
    painted_ = QRegion();
    whole_ = false;
}

bool PaintedWhole::Painted(const QWidget& widget, const QRegion& region, bool final)
{
    // Paints from before the pixels were final count for nothing: what they drew is
    // drawn again once the picture is final.
    if (whole_ || !final)
        return false;
    painted_ += region;
    if (!(widget.visibleRegion() - painted_).isEmpty())
        return false;
    whole_ = true;
    painted_ = QRegion();
    return true;
}

bool PaintedWhole::IsWhole(const QWidget& widget) const
{
    return whole_ || IsOutOfSight(widget);
}
