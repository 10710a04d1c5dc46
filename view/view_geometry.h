#pragma once
// Where and how large a picture shows in a room (the window's picture room or the
// full screen), and the zooming and panning the user does there, without widgets:
// both views ask it and keep no arithmetic of their own.
//
// Units: the room, places in it, the pan, drag deltas and anchors are in the
// widgets' (device-independent) pixels; the drawn size and the zoom factor are
// in screen pixels (device pixels), so 100 % is one picture pixel on one screen
// pixel at any scale factor.
#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QSize>

#include <optional>

enum class WindowView { ActualSize, FitToWindow, Zoomed };

// The picture area's outer size when it fits `area` (screen pixels): the picture
// scaled down with its proportions kept, never up, plus the box's edges (`edges`:
// both sides together). Empty for an empty picture.
QSize FittedBoxSize(QSize picture, QSize area, int edges);

class ViewGeometry {
public:
    // The picture's size as viewed (turned), in picture pixels; empty for none.
    void SetPicture(QSize shown) { picture_ = shown; }
    // The room the picture shows in. The pan is kept as it is.
    void SetRoom(QSize room) { room_ = room; }
    // The room changed size with the picture's point in its middle kept there
    // (a screen that is resized).
    void ResizeRoom(QSize room);
    // Screen pixels per widget pixel.
    void SetScale(double scale) { scale_ = scale; }
    // A frame of `frame` widget pixels around the drawn picture (the window's
    // picture area has one; at actual size it covers the picture's last pixels).
    void SetFrame(int frame) { frame_ = frame; }
    // Fitted or at actual size; Zoomed keeps the factor the picture shows at.
    void SetView(WindowView view);

    QSize Picture() const { return picture_; }
    WindowView View() const { return view_; }

    // Screen pixels per picture pixel: 1 at actual size, the fitted picture's
    // factor (from its longer side), the zoom when zoomed; 1 without a picture.
    double Factor() const;
    // The size the picture is drawn at, in screen pixels.
    QSize DrawnSize() const;
    // The drawn picture with its frame, in screen pixels (at actual size the
    // picture's own size: the frame covers its last pixels).
    QSize BoxSize() const;
    // The box in widget pixels (rounded up).
    QSize BoxExtent() const;
    // The libjpeg scale (eighths) the picture decodes at: the smallest one not
    // below its drawn size.
    int DecodeScale() const;

    // How far the box can be panned on each side: nothing where it fits the room.
    QSize ScrollRange() const;
    // The room's top-left corner's place in the box, as far as the box goes.
    QPoint Pan() const;
    bool CanPan() const;
    // The box's place in the room before panning: in the middle of each side
    // where it is smaller than the room, except at actual size (at the corner,
    // as the window always showed it).
    QPoint BoxOffset() const;
    // Where the box and the drawn picture are in the room (widget pixels), and
    // the picture in screen pixels of the room.
    QRect BoxRect() const;
    QRect PictureRect() const;
    QRect ScreenPictureRect() const;

    // Panned to `pan` (a scroll bar's value): kept as asked, taken within the
    // range when read, so a room that grows shows it again.
    void SetPan(QPoint pan) { pan_ = pan; }
    // The picture follows a drag of `delta`, as far as it goes.
    void PanBy(QPoint delta);
    // The picture's middle in the room's middle.
    void CentrePan();

    // Zoomed to `factor`, held to 1/8 .. 16 times (and to what a widget can be),
    // keeping the picture's point under `anchor` (the room's coordinates) where it
    // is, or the one in the middle of what shows.
    void ZoomTo(double factor, std::optional<QPointF> anchor = std::nullopt);
    // `steps` zoom steps in (> 0) or out about `anchor`. Without a picture, or with
    // no step further that way, the view stays as it is (fitted stays fitted):
    // false without a picture.
    bool ZoomSteps(int steps, std::optional<QPointF> anchor = std::nullopt);
    // Whole wheel notches in a wheel turn of `angle` (Qt's unit, 120 a notch),
    // with what is left over kept for the next turn (high-resolution wheels send
    // parts of notches).
    int WheelNotches(int angle);

private:
    double mostZoom() const;
    int edges() const;
    QSize fitRoom() const;
    QSize pictureExtent() const;

    QSize picture_{0, 0};
    QSize room_{0, 0};
    double scale_ = 1;
    int frame_ = 0;
    WindowView view_ = WindowView::ActualSize;
    double zoom_ = 1;  // while Zoomed
    QPoint pan_;
    int wheelRest_ = 0;
};
