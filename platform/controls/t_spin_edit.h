#pragma once
// The delay spin box: a line edit whose text is the truth. Value reads the text
// as it stands (it may lie outside the bounds while the user types); the arrow
// buttons and the Up and Down keys step it, held to the bounds; leaving the box
// brings an out-of-range text back to the nearer bound.
#include "platform/controls/spin_value.h"

#include <QLineEdit>

#include <functional>

class QAbstractButton;

class TSpinEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TSpinEdit(QWidget* parent = nullptr);

    int MinValue() const { return minValue_; }
    void SetMinValue(int value) { minValue_ = value; }
    int MaxValue() const { return maxValue_; }
    void SetMaxValue(int value) { maxValue_ = value; }
    int Increment() const { return increment_; }
    void SetIncrement(int value) { increment_ = value; }

    // The text read as a number; text that is no number reads as MinValue.
    int Value() const;
    // Writes value in decimal, as it is (not held to the bounds).
    void SetValue(int value);

    // Called after every change of the text, never for a write of the same
    // text. It must not throw: it runs inside Qt's event handling.
    std::function<void()> OnChange;

    QAbstractButton* UpButton() const { return upButton_; }
    QAbstractButton* DownButton() const { return downButton_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void Step(SpinDirection direction);
    void PlaceButtons();

    int minValue_ = 0;
    int maxValue_ = 100;
    int increment_ = 1;
    QAbstractButton* upButton_;
    QAbstractButton* downButton_;
};
