#pragma once
// How the shown picture is viewed: at its actual size (the window as it always
// was), fitted to the window, or fitted on a full screen of its own; and whether
// it is turned as the camera's orientation tag says. The choice lasts until
// changed or until the program ends; nothing of it is stored.
#include "view/picture_view_painter.h"
#include "view/picture_window.h"

#include <QObject>
#include <QSize>

class TFullScreenView;
class PictureContextMenu;

enum class WindowView { ActualSize, FitToWindow };

// The picture area's outer size when it fits `area` (the client area under the
// toolbar): the picture scaled down with its proportions kept, never up, plus the
// box's edges (`edges`: both sides together). Empty for an empty picture. All in
// screen pixels.
QSize FittedBoxSize(QSize picture, QSize area, int edges);

class ViewModes : public QObject {
    Q_OBJECT
public:
    explicit ViewModes(const PictureWindow& window);
    ~ViewModes() override;

    WindowView View() const { return view_; }
    bool IsFullScreen() const { return fullScreen_; }
    bool TurnsAsCamera() const { return turnAsCamera_; }

    void SetView(WindowView view);
    void SetFullScreen(bool on);
    void SetTurnAsCamera(bool on);

    // The scale (eighths) a picture of the header's size and orientation decodes
    // at in the current view: the smallest libjpeg scale not below its shown size.
    int DecodeScaleFor(QSize header, int orientation) const;
    // A display has put a new picture into Image1. Returns the size the picture
    // area takes for it in the current view (screen pixels).
    QSize PictureShown(QSize header, int orientation);

    // The turn the views give the shown picture: its tag's, or 1 when turning is off.
    int ShownOrientation() const;
    // The shown picture's size as it is viewed unscaled, turned when turning is on.
    QSize ShownSize() const;

    // The shown picture is drawn as it will stay: decoded, and scaled where a view
    // scales it.
    bool IsSettled();

    TFullScreenView* FullScreenView() const { return fullScreenView_; }
    PictureContextMenu* ContextMenu() const { return menu_; }

signals:
    void Changed();

private:
    QSize fittedBox(QSize shown) const;
    QSize boxSize() const;
    QSize drawnSize(QSize shown) const;
    void layOut();
    void showPictureInViews();

    PictureWindow window_;
    WindowView view_ = WindowView::ActualSize;
    bool fullScreen_ = false;
    bool turnAsCamera_ = false;
    bool pictureShown_ = false;
    QSize header_;
    int orientation_ = 1;
    int decodeScale_ = 8;
    bool layingOut_ = false;

    PictureViewPainter painter_;
    TFullScreenView* fullScreenView_;
    PictureContextMenu* menu_;
};
