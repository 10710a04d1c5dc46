#pragma once
// Whether a widget has put its picture on the screen whole: every part of it that
// shows has been painted with the picture's final pixels since the picture came.
// A widget nobody can see (hidden, minimised, scrolled out of sight) counts as
// whole: there is nothing to wait for.
#include <QRegion>

class QWidget;

class PaintedWhole {
public:
    // A new picture: nothing of it is on the screen yet.
    void Reset();
    // A paint of `region` (the widget's coordinates) drew final pixels or not.
    // Returns true when this paint made the picture whole on the screen.
    bool Painted(const QWidget& widget, const QRegion& region, bool final);
    bool IsWhole(const QWidget& widget) const;

private:
    QRegion painted_;
    bool whole_ = false;
};

// Nothing of the widget can be seen on the screen.
bool IsOutOfSight(const QWidget& widget);
