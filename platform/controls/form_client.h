#pragma once
// The window's client area: all of it scrolls, toolbar included, over a canvas
// whose scroll range the window sets from its controls' edges.
#include <QAbstractScrollArea>

// Which scroll bars a client area of `full` size (without scroll bars) shows for
// contents reaching to `range`, the bars taking `bars` (the vertical bar's width,
// the horizontal bar's height): a bar where the contents exceed the area left
// beside the other bars, and none where they fit.
struct ScrollBarsNeeded {
    bool horizontal = false;
    bool vertical = false;
};
ScrollBarsNeeded NeededScrollBars(QSize range, QSize full, QSize bars);

class TFormClient : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit TFormClient(QWidget* parent);
    QWidget* Canvas() const { return canvas_; }
    // The extent the contents reach to; scroll bars show where it exceeds the client,
    // and only there: contents that fit the client without scroll bars get none.
    void SetRange(QSize range);
    // The client area's size without any scroll bar.
    QSize FullSize() const;
    // The vertical bar's width and the horizontal bar's height.
    QSize BarExtents() const;
    // The client area left beside the scroll bars that contents reaching to `range` need.
    QSize VisibleSizeFor(QSize range) const;

signals:
    // The canvas covers the client area and the range; children fill it on this.
    void CanvasResized(QSize size);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void updateScrolling();
    void applyScrolling();

    QWidget* canvas_;
    QSize range_;
    bool updating_ = false;
    bool again_ = false;
};
