#pragma once
// The picture control: draws its picture unscaled from its top-left corner,
// clipped to its own bounds. Its pictures decode in the background from the moment
// they are loaded, and the rows they have so far are drawn as they come.
#include "platform/controls/painted_whole.h"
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
    // it), given the exposed part; none for the unscaled drawing. It returns whether
    // it drew the whole picture as it finally looks: false while it has nothing, or
    // only a part or a stand-in, to draw.
    void SetView(std::function<bool(QPainter& painter, const QRect& exposed)> draw);

    // Whether the picture loaded last is complete on the screen: since it was loaded,
    // every part of the control that shows has been painted with its final pixels
    // (by the unscaled drawing once the decoding has ended, or by the view when it
    // says so). A picture whose decoding or drawing failed counts as complete once
    // OnDrawFailure has returned. True when there is no picture, and while the
    // control cannot be seen at all (hidden, minimised, scrolled away).
    bool ShowsPictureComplete() const;

signals:
    // ShowsPictureComplete() has become true by a paint, or by a failure's report
    // returning. It may come from inside a paint: connect what acts on it queued.
    void PictureComplete();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    using State = PictureDocument::State;
    void Entered(State from, State to);
    void ReportLater(const std::string& message);
    void UpdatePixels(const QRect& pixels);
    void DecodingEnded();
    // Starts afresh when a new picture has been loaded since last looked.
    void FollowPicture();
    bool draw(TGraphic& graphic, const QRect& exposed);
    bool DrawsFinalPixels() const;

    TPicture picture_;
    std::function<bool(QPainter& painter, const QRect& exposed)> view_;
    // The completeness of the picture of load number followed_.
    unsigned followed_ = 0;
    PaintedWhole painted_;
    bool failurePending_ = false;  // a failure's report is queued or open
    bool failureHandled_ = false;
    unsigned reported_ = 0;  // the load whose failure was reported
    PictureDocument::Subscription observed_;
};
