#pragma once
// The picture area's context menu: the zoom factor, the view modes, zooming,
// turning as the camera did, colours as the picture's profile says, the picture
// information panel, copying, and moving to the trash and back. Its entries follow the view modes' state, whoever
// changed it, for the view the user looks at (the full screen's while it is on).
#include <QMenu>

class ViewModes;
enum class Command;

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
    // The shown picture's file; the window acts on them.
    QAction* CopyPicture;
    QAction* CopyPath;
    QAction* MoveToTrash;
    QAction* PutBack;
    // Checked while the picture information panel is open; the panel acts on it.
    QAction* PictureInformation;

    // Opens this menu on a right click (or the menu key) over `widget`.
    void AttachTo(QWidget* widget);

private:
    // The command's entry, with the text and the key the command table gives it.
    QAction* addEntry(Command command);
    void followViews();

    ViewModes& views_;
};
