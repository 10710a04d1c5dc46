#pragma once
// The pointer over the window's picture: Ctrl+wheel anywhere over the client area
// zooms, the left button drags a picture larger than its room (the scroll bars
// follow), and the pointer's hand shows it can be dragged.
#include "view/drag_pan.h"
#include "view/picture_window.h"
#include "view/view_geometry.h"

#include <QObject>

#include <functional>

class WindowRoom;

class WindowPointer : public QObject {
public:
    // `geometry` gives the window's geometry as it stands; `wheel` takes a Ctrl+wheel
    // turn of `angle` (Qt's unit) at `at` (the client's viewport's coordinates).
    WindowPointer(const PictureWindow& window, WindowRoom& room, std::function<ViewGeometry()> geometry,
                  std::function<void(int angle, QPoint at)> wheel);

    // The hand as the picture now allows.
    void Update();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool drag(QEvent* event);

    QObject* viewport_;  // the client's viewport, whose wheel events are watched
    QObject* image_;
    QWidget& imageWidget_;
    WindowRoom& room_;
    std::function<ViewGeometry()> geometry_;
    std::function<void(int, QPoint)> wheel_;
    DragPan drag_;
};
