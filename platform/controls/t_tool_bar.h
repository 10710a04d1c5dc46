#pragma once
// The toolbar: a row of items at their designed left edges and widths, under a
// one-pixel raised top edge. An item placed as growing widens past its designed
// width when its own size hint asks for more, and the items after it move right
// by as much; while it fits, the row is the designed one.
#include <QToolButton>
#include <QWidget>

#include <vector>

class TToolBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 23;
    static constexpr int kButtonWidth = 25;
    static constexpr int kButtonHeight = 22;
    static constexpr int kEdgeWidth = 1;

    explicit TToolBar(QWidget* parent);
    enum class Sizing { Designed, Grows };

    // Places item at left within the toolbar, under the top edge. Items are placed
    // from left to right.
    void Place(QWidget* item, int left, int width, Sizing sizing = Sizing::Designed);
    // Places the items again, for a growing item whose size hint changed.
    void Arrange();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct Item {
        QWidget* widget;
        int left;
        int width;
        Sizing sizing;
    };
    std::vector<Item> items_;
};

// A flat toolbar button showing one glyph: no caption, no tooltip, no shortcut,
// never the keyboard focus.
class TToolButton : public QToolButton {
    Q_OBJECT
public:
    explicit TToolButton(TToolBar* parent);
    void SetGlyph(const QPixmap& glyph);
};

// The gap between groups of toolbar buttons.
class TToolSeparator : public QWidget {
    Q_OBJECT
public:
    explicit TToolSeparator(TToolBar* parent);

protected:
    void paintEvent(QPaintEvent* event) override;
};
