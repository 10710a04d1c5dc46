#pragma once
// The picture area's context menu: the zoom factor, the view modes, zooming,
// turning as the camera did, and colours as the picture's profile says. Its entries follow the view modes' state, whoever
// changed it, for the view the user looks at (the full screen's while it is on).
#include <QMenu>

class ViewModes;

class PictureContextMenu : public QMenu {
    Q_OBJECT
public:
    PictureContextMenu(ViewModes& views, QWidget* parent);

    QAction* ZoomFactor;  // shows the factor ("Zoom 150 %"); does nothing
    QAction* ActualSize;
    QAction* FitToWindow;
    QAction* ZoomIn;
    QAction* ZoomOut;
    QAction* FullScreen;
    QAction* TurnAsCamera;
    // Pictures converted as their colour profiles say; the window acts on it.
    QAction* ManagedColours;
    // Checked while the picture information panel is open; the panel acts on it.
    QAction* PictureInformation;

    // Opens this menu on a right click (or the menu key) over `widget`.
    void AttachTo(QWidget* widget);

private:
    void followViews();

    ViewModes& views_;
};
