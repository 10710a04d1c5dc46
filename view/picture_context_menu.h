#pragma once
// The picture area's context menu: the view modes and turning as the camera did.
// Its entries follow the view modes' state, whoever changed it.
#include <QMenu>

class ViewModes;

class PictureContextMenu : public QMenu {
    Q_OBJECT
public:
    PictureContextMenu(ViewModes& views, QWidget* parent);

    QAction* ActualSize;
    QAction* FitToWindow;
    QAction* FullScreen;
    QAction* TurnAsCamera;

    // Opens this menu on a right click (or the menu key) over `widget`.
    void AttachTo(QWidget* widget);

private:
    void followViews();

    ViewModes& views_;
};
