#pragma once
// The window's client area: all of it scrolls, toolbar included, over a canvas
// whose scroll range the window sets from its controls' edges.
#include <QAbstractScrollArea>

class TFormClient : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit TFormClient(QWidget* parent);
    QWidget* Canvas() const { return canvas_; }
    // The extent the contents reach to; scroll bars show where it exceeds the client.
    void SetRange(QSize range);

signals:
    // The canvas covers the client area and the range; children fill it on this.
    void CanvasResized(QSize size);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void updateScrolling();

    QWidget* canvas_;
    QSize range_;
};
