#pragma once
// The shown picture alone on a black screen, fitted to it and centred: a window of
// its own, shown full screen. Escape leaves it (and F11, as it came).
#include "platform/controls/painted_whole.h"
#include "platform/picture/shown_bitmap.h"

#include <QWidget>

class TGraphic;

class TFullScreenView : public QWidget {
    Q_OBJECT
public:
    explicit TFullScreenView(QWidget* owner);

    // The picture to show, its size as viewed unscaled and its turn.
    void SetPicture(TGraphic* picture, QSize shownSize, int orientation);
    // Where the picture is drawn, in the view's coordinates; empty when none.
    QRect PictureRect() const;
    // The size the picture is drawn at, in screen pixels.
    QSize FittedSize() const;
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

protected:
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    TGraphic* picture_ = nullptr;
    QSize shownSize_;
    int orientation_ = 1;
    ShownBitmap bitmap_;
    PaintedWhole painted_;
};
