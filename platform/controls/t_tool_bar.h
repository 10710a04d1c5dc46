#pragma once
// The toolbar: a row of items at fixed left edges, under a one-pixel raised top edge.
#include <QToolButton>
#include <QWidget>

class TToolBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 23;
    static constexpr int kButtonWidth = 25;
    static constexpr int kButtonHeight = 22;
    static constexpr int kEdgeWidth = 1;

    explicit TToolBar(QWidget* parent);
    // Places item at left within the toolbar, under the top edge.
    void Place(QWidget* item, int left, int width);

protected:
    void paintEvent(QPaintEvent* event) override;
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
