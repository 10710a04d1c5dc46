#pragma once
// The shown picture alone on a black screen, centred: fitted to the screen unless
// the view is zoomed (actual size is a zoom of 100 %). A picture larger than the
// screen is panned by dragging it or with the wheel; Ctrl+wheel zooms about the
// pointer. A window of its own, shown full screen. Escape leaves it (and F11, as
// it came).
#include "view/drag_pan.h"
#include "view/picture_drawing.h"
#include "view/view_geometry.h"
#include "platform/controls/painted_whole.h"
#include "platform/picture/shown_bitmap.h"

#include <QWidget>

class TJPEGImage;
class TPicture;

class TFullScreenView : public QWidget {
    Q_OBJECT
public:
    explicit TFullScreenView(QWidget* owner);

    // The picture to show, its size as viewed unscaled and its turn. A new picture
    // shows its middle; the same one again (a new turn or size) keeps its place.
    void SetPicture(const TPicture& picture, QSize shownSize, int orientation, bool newPicture = true);
    // The picture's place and size on the screen, its view and its pan.
    const ViewGeometry& Geometry() const { return geometry_; }
    // The geometry with the room of the screen the owner is on, which the view
    // takes (before it has its size).
    ViewGeometry OnScreen() const;
    // Shown as `geometry` has it (one taken from Geometry() and changed).
    void SetGeometry(const ViewGeometry& geometry);
    // Fitted, or at actual size: a zoom of 100 % about the middle of the screen.
    void ShowView(WindowView view);
    // 0 while fitted.
    double Zoom() const;
    // Screen pixels per picture pixel as shown (fitted or zoomed); 1 without a picture.
    double ZoomFactor() const { return geometry_.Factor(); }
    // Where the picture is drawn, in the view's coordinates; empty when none.
    QRect PictureRect() const;
    // The size the picture is drawn at, in screen pixels.
    QSize DrawnSize() const { return geometry_.DrawnSize(); }
    // Whether the picture is larger than the screen: it can be panned.
    bool CanPan() const;
    // Moves the picture by `delta` (the view's coordinates), as far as it goes.
    void PanBy(QPoint delta);
    // Starts making the smooth picture while shown. True when the picture is drawn
    // as it will stay (or the view is hidden).
    bool Prepare();
    // Whether the picture last set has been painted whole, as it finally looks, since
    // it was set (each SetPicture starts afresh). True when there is none, and while
    // this view is not on the screen.
    bool ShowsPictureComplete() const;

signals:
    // The window was closed by the window system's means (Alt+F4 and the like).
    void Closed();
    // ShowsPictureComplete() has become true by a paint. It comes from inside the
    // paint: connect what acts on it queued.
    void PictureComplete();
    // Ctrl+wheel: zoom `steps` steps in (> 0) or out about `at` (the view's coordinates).
    void ZoomAsked(int steps, QPoint at);

protected:
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void updatePointer();
    void changed();

    bool shown_ = false;  // a picture is held, whether it draws or not
    TJPEGImage* jpeg_ = nullptr;
    int orientation_ = 1;
    Enlarged enlarged_ = Enlarged::Smooth;
    ViewGeometry geometry_;
    DragPan drag_;
    bool backgroundSet_ = false;
    ShownBitmap bitmap_;
    PaintedWhole painted_;
};
