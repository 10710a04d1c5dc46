#pragma once
// Shows a picture centred in the widget, scaled down to fit with its
// proportions kept; a picture that fits is shown at its own size.
#include <QFrame>
#include <QImage>

// The size a picture is drawn at inside a box: its own when it fits, otherwise
// the largest size with its proportions that fits (never below 1 x 1).
// Empty when the picture or the box is empty.
QSize FittedSize(const QSize& picture, const QSize& box);

class FittedPictureView : public QFrame {
    Q_OBJECT
public:
    explicit FittedPictureView(QWidget* parent = nullptr);

    // A null image shows nothing.
    void SetPicture(const QImage& picture);
    const QImage& Picture() const { return picture_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage picture_;
    QImage scaled_;  // the picture at the last drawn size, kept for repaints
};
