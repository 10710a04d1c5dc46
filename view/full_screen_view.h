#pragma once
// The shown picture alone on a black screen, fitted to it and centred: a window of
// its own, shown full screen. Escape leaves it (and F11, as it came).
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

signals:
    // The window was closed by the window system's means (Alt+F4 and the like).
    void Closed();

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
};
