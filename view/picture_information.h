#pragma once
// The picture information panel (Ctrl+I, and the context menu's "Picture
// information"): over the right edge of the picture area, or of the full screen
// while that is on, it shows what the shown picture's file says of itself and
// follows each new picture until closed. Facts are read only while it is open;
// nothing of it is stored.
#include "view/picture_window.h"

#include <QObject>

class InformationPanel;
class ViewModes;

class PictureInformation : public QObject {
    Q_OBJECT
public:
    PictureInformation(ViewModes& views, const PictureWindow& window);

    void SetOpen(bool open);
    void Toggle() { SetOpen(!open_); }
    // A display has put a new picture into the picture control.
    void PictureChanged();

    // Made when first opened (or asked for), since the window's first frame needs
    // none of it; null when there is no memory for it.
    InformationPanel* Panel();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void follow();
    void place();
    QWidget* host() const;

    ViewModes& views_;
    PictureWindow window_;
    InformationPanel* panel_ = nullptr;
    bool open_ = false;
    unsigned shownLoad_ = 0;  // the picture control's load the panel shows; 0 for none yet
};
