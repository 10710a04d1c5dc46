#pragma once
// The picture control: draws its picture unscaled from its top-left corner,
// clipped to its own bounds. Its pictures decode in the background from the moment
// they are loaded, and the rows they have so far are drawn as they come.
#include "platform/picture/picture.h"

#include <QWidget>

class QPainter;

#include <functional>
#include <string>

class TImage : public QWidget {
    Q_OBJECT
public:
    explicit TImage(QWidget* parent = nullptr);

    TPicture& Picture() { return picture_; }

    // A failure while decoding or drawing is passed here from the event loop, never
    // from inside a paint.
    std::function<void(const std::string& message)> OnDrawFailure;

    // Draws the picture in place of the unscaled drawing (a view that fits or turns
    // it), given the exposed part; none for the unscaled drawing.
    void SetView(std::function<void(QPainter& painter, const QRect& exposed)> draw);

signals:
    // The picture's pixels changed (its decoding went on).
    void PixelsChanged();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void ReportLater(const std::string& message);
    void UpdatePixels(const QRect& pixels);

    TPicture picture_;
    std::function<void(QPainter& painter, const QRect& exposed)> view_;
};
