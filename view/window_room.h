#pragma once
// The window's picture room: the client area under the toolbar where the picture
// area sits, scrolled by the client's scroll bars. It reads the window's view
// geometry off the widgets and puts the widgets where a geometry says.
#include "view/picture_window.h"
#include "view/view_geometry.h"

#include <optional>

class WindowRoom {
public:
    explicit WindowRoom(const PictureWindow& window);

    // `view` (its picture, view, zoom and wheel) in the window's room, at its
    // scale, with the picture area's frame, panned as far as the scroll bars are.
    ViewGeometry Geometry(ViewGeometry view) const;
    // `at` (the client's viewport's coordinates) in the room; the middle of what
    // shows when none.
    QPointF RoomPoint(std::optional<QPoint> at) const;
    // What shows of the picture area, in the client's viewport's coordinates.
    QRect ShownArea() const;

    // Whether `geometry`'s box is larger than the picture area on a side and
    // smaller on none.
    bool AreaGrowsTo(const ViewGeometry& geometry) const;
    // The picture area takes `geometry`'s box.
    void SizeArea(const ViewGeometry& geometry);
    // The picture area at its designed place, moved by `offset`.
    void MoveArea(QPoint offset);
    void ScrollTo(QPoint pan);
    // Scrolled as `geometry` asks, as far as the room allows now that the scroll
    // bars follow the picture area's new size.
    void ScrollAsPlaced(ViewGeometry geometry);

private:
    QSize visibleRoom() const;

    PictureWindow window_;
    QPoint home_;  // ScrollBox1's designed place
};
