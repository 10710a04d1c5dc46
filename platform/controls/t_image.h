#pragma once
// The picture control: draws its picture unscaled from its top-left corner,
// clipped to its own bounds.
#include "platform/picture/picture.h"

#include <QWidget>

#include <functional>
#include <string>

class TImage : public QWidget {
    Q_OBJECT
public:
    explicit TImage(QWidget* parent = nullptr);

    TPicture& Picture() { return picture_; }

    // A failure while drawing (a JPEG decoding at its first paint) is passed here
    // after the paint has returned, never from inside it.
    std::function<void(const std::string& message)> OnDrawFailure;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void ReportAfterPaint(const std::string& message);

    TPicture picture_;
};
