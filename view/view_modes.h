#pragma once
// How the shown picture is viewed: at its actual size (the window as it always
// was), fitted to the window, zoomed by a factor, or on a full screen of its own
// (fitted, at actual size or zoomed there); and whether it is turned as the
// camera's orientation tag says. The choice lasts until changed or until the
// program ends; nothing of it is stored. Full screen starts fitted each time and
// leaves the window's view as it was.
#include "view/picture_view_painter.h"
#include "view/picture_window.h"
#include "view/view_geometry.h"
#include "view/window_pointer.h"
#include "view/window_room.h"
#include "view/zoom_indicator.h"
#include "platform/picture/picture_document.h"

#include <QObject>
#include <QPoint>
#include <QPointF>
#include <QSize>

#include <optional>

class TFullScreenView;
class PictureContextMenu;

class ViewModes : public QObject {
    Q_OBJECT
public:
    explicit ViewModes(const PictureWindow& window);
    ~ViewModes() override;

    // The view in the window (full screen has its own).
    WindowView View() const { return inWindow_.View(); }
    // The view where the user looks: full screen's while it is on.
    WindowView ShownView() const { return fullScreen_ ? inFullScreen_ : inWindow_.View(); }
    bool IsFullScreen() const { return fullScreen_; }
    bool TurnsAsCamera() const { return turnAsCamera_; }
    // Screen pixels per picture pixel where the user looks: 1 at actual size, the
    // fitted picture's factor when fitted, the zoom when zoomed.
    double ZoomFactor() const;

    // In the window, or on the full screen while it is on. Zoomed alone keeps the
    // factor the picture is shown at.
    void SetView(WindowView view);
    // Zoomed to `factor` (held to 1/8 .. 16 times) about the middle of what shows.
    void SetZoom(double factor);
    // A zoom step in or out about the middle of what shows. Without a picture, or
    // with no step further that way, the view stays as it is (fitted stays fitted).
    void ZoomIn() { zoomSteps(1, std::nullopt); }
    void ZoomOut() { zoomSteps(-1, std::nullopt); }
    void SetFullScreen(bool on);
    void SetTurnAsCamera(bool on);

    // The scale (eighths) a picture of the header's size and orientation decodes
    // at in the current view: the smallest libjpeg scale not below its shown size.
    int DecodeScaleFor(QSize header, int orientation) const;
    // The size (screen pixels) the view the user looks at draws a picture of the
    // header's size and orientation at, and the turn it gives it.
    QSize DrawnSizeFor(QSize header, int orientation) const;
    int TurnFor(int orientation) const;
    // A display has put a new picture into Image1. Returns the size the picture
    // area takes for it in the current view (screen pixels).
    QSize PictureShown(QSize header, int orientation) { return pictureShown(header, orientation, true); }
    // The shown picture's file was shown again after it changed on disk: the same
    // as PictureShown, but the views keep their place on it.
    QSize PictureShownAgain(QSize header, int orientation) { return pictureShown(header, orientation, false); }

    // The turn the views give the shown picture: its tag's, or 1 when turning is off.
    int ShownOrientation() const;
    // The shown picture's size as it is viewed unscaled, turned when turning is on.
    QSize ShownSize() const;

    // The shown picture is drawn as it will stay: decoded, and scaled where a view
    // scales it.
    bool IsSettled();
    // Whether the picture in the window can be dragged: it is larger than the room it has.
    bool CanPan() const;

    TFullScreenView* FullScreenView() const { return fullScreenView_; }
    PictureContextMenu* ContextMenu() const { return menu_; }
    // The zoom factor's brief labels over the window's picture area and over the full screen.
    QLabel* WindowZoomIndicator() const { return windowIndicator_; }
    QLabel* FullScreenZoomIndicator() const { return fullScreenIndicator_; }

signals:
    void Changed();
    // The shown picture is drawn at another size, turn or scale (the view, the zoom,
    // the window's size when fitted, full screen or the turn changed).
    void DrawingChanged();

private:
    ViewGeometry windowGeometry() const;
    ViewGeometry shownGeometry() const;
    ViewGeometry geometryFor(QSize header, int orientation) const;
    std::optional<QPointF> roomPoint(std::optional<QPoint> at) const;
    void showZoomed(const ViewGeometry& geometry);
    void layOut();
    void place();
    QSize pictureShown(QSize header, int orientation, bool newPicture);
    void showPictureInViews(bool newPicture);
    void zoomSteps(int steps, std::optional<QPoint> at);
    void changed(bool indicate);

    PictureWindow window_;
    WindowRoom room_;
    // The window's view and zoom (its picture, room and pan are read from the
    // window when needed); full screen's view, whose geometry the full screen holds.
    ViewGeometry inWindow_;
    WindowView inFullScreen_ = WindowView::FitToWindow;
    bool fullScreen_ = false;
    bool turnAsCamera_ = false;
    bool pictureShown_ = false;
    QSize header_;
    int orientation_ = 1;
    int decodeScale_ = 8;
    bool layingOut_ = false;
    bool placing_ = false;

    PictureViewPainter painter_;
    TFullScreenView* fullScreenView_;
    PictureContextMenu* menu_;
    ZoomIndicator* windowIndicator_;
    ZoomIndicator* fullScreenIndicator_;
    PictureDocument::Subscription pictureNews_;
    // Last: it goes first, while what it reads is still there.
    WindowPointer pointer_;
};
