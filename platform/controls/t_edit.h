#pragma once
// The counter box: a read-only line edit whose text can be selected, on the
// button face colour. In the flat look it has a one-pixel frame inside a flat
// one-pixel bevel in place of the sunken edge; the frame lights up while the
// box is hot (mouse over it, or keyboard focus). Its size hint is the width that
// shows its whole text unscrolled, and it changes with the text and the font.
#include <QColor>
#include <QLineEdit>

class TEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TEdit(QWidget* parent = nullptr);

    void SetFlatLook(bool flat);

    // The inner frame's colours in the flat look.
    QColor PlainFrameColor() const;
    QColor HotFrameColor() const;

    QSize sizeHint() const override;

signals:
    // The width that shows the whole text changed (with the text or the font).
    void FittingWidthChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    bool IsHot() const { return underMouse() || hasFocus(); }

    int FittingWidth() const;

    bool flat_ = false;
};
