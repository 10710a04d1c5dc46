#pragma once
// The left button dragging a picture larger than its room, and the hand pointer
// that shows it can be dragged: the same over the window's picture and the full
// screen.
#include <QPoint>

#include <optional>

class QMouseEvent;
class QWidget;

class DragPan {
public:
    // A left press where the picture can pan starts a drag: true when it did.
    bool Press(const QMouseEvent& event, bool canPan);
    // How far the pointer moved since the last move of a drag; nothing when no
    // drag is under way (one whose release went elsewhere ends here).
    std::optional<QPoint> Move(const QMouseEvent& event);
    // True when the left button's release ended a drag.
    bool Release(const QMouseEvent& event);
    bool Dragging() const { return from_.has_value(); }
    void Stop() { from_.reset(); }
    // A closed hand over `widget` while dragging, an open one where the picture
    // can pan, the widget's own pointer otherwise.
    void ShowPointer(QWidget& widget, bool canPan) const;

private:
    std::optional<QPoint> from_;  // global, where the last move left the pointer
};
