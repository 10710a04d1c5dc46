#pragma once
// The zoom factor, shown briefly over the picture when it changes: a small label
// at the top of the part of the picture area that shows, in the middle, gone after
// a second. It leaves the middle of the picture, where the eye is, alone.
#include <QLabel>
#include <QTimer>

class ZoomIndicator : public QLabel {
    Q_OBJECT
public:
    static constexpr int kShownMs = 1000;

    ZoomIndicator(QWidget* parent, const QString& name);

    // Shows text at the top of `over` (the parent's coordinates), in the middle,
    // for kShownMs from now: a later call replaces the text and starts the time again.
    void ShowOver(const QString& text, const QRect& over);
    // How long it stays (tests shorten it).
    void SetShownTime(int milliseconds) { hide_.setInterval(milliseconds); }

private:
    QTimer hide_;
};
