/*
 * A line edit with two arrow buttons inside its right edge. Arrow keys and button clicks both go
 * through Step, which reads the text, steps it within the bounds and writes it back; the text
 * itself is the only store of the value. Typing is filtered key by key but may leave a number out
 * of bounds until the focus leaves the box. Each change of the text, typed or set, reaches
 * OnChange through textChanged.
 */
#include "platform/controls/t_spin_edit.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QLocale>
#include <QStyleOption>
#include <QStylePainter>

namespace {

constexpr int kButtonWidth = 15;
// A held arrow button steps this long after the press, then at each interval.
constexpr int kRepeatDelayMs = 400;
constexpr int kRepeatIntervalMs = 100;

class SpinArrowButton : public QAbstractButton {
public:
    SpinArrowButton(Qt::ArrowType arrow, QWidget* parent)
        : QAbstractButton(parent)
        , arrow_(arrow)
    {
        // The button never takes the focus itself; its pressed signal hands it to the edit, so
        // clicking an arrow does not trigger the correction made on leaving.
        setFocusPolicy(Qt::NoFocus);
        setCursor(Qt::ArrowCursor);
        // Each repeat emits clicked again, so a held button keeps stepping through the same
        // connection as a single click.
        setAutoRepeat(true);
        setAutoRepeatDelay(kRepeatDelayMs);
        setAutoRepeatInterval(kRepeatIntervalMs);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QStylePainter painter(this);
        QStyleOptionButton panel;
        panel.initFrom(this);
        panel.state |= isDown() ? QStyle::State_Sunken : QStyle::State_Raised;
        painter.drawPrimitive(QStyle::PE_PanelButtonBevel, panel);

        QStyleOption arrow;
        arrow.initFrom(this);
        arrow.rect = rect().adjusted(3, 2, -3, -2);
        if (isDown())
            arrow.rect.translate(1, 1);
        painter.drawPrimitive(
            arrow_ == Qt::UpArrow ? QStyle::PE_IndicatorArrowUp : QStyle::PE_IndicatorArrowDown, arrow);
    }

private:
    Qt::ArrowType arrow_;
};

bool IsEnterKey(const QKeyEvent* event)
{
    return event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
}

// Ctrl and Ctrl+Shift combinations are the line edit's shortcuts (paste, undo,
// select all...), never typing.
bool IsShortcut(const QKeyEvent* event)
{
    // Keys on the number pad carry an extra modifier, which would otherwise make the exact
    // comparisons below fail.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    return modifiers == Qt::ControlModifier || modifiers == (Qt::ControlModifier | Qt::ShiftModifier);
}

}  // namespace

TSpinEdit::TSpinEdit(QWidget* parent)
    : QLineEdit(parent)
    , upButton_(new SpinArrowButton(Qt::UpArrow, this))
    , downButton_(new SpinArrowButton(Qt::DownArrow, this))
{
    // Typed text must pass keyPressEvent's filter; an input method would
    // commit it past the filter.
    setAttribute(Qt::WA_InputMethodEnabled, false);
    // Keeps the text from running underneath the buttons, which lie over the edit's right side.
    setTextMargins(0, 0, kButtonWidth, 0);
    for (QAbstractButton* button : {upButton_, downButton_})
        connect(button, &QAbstractButton::pressed, this, [this] { setFocus(Qt::MouseFocusReason); });
    connect(upButton_, &QAbstractButton::clicked, this, [this] { Step(SpinDirection::Up); });
    connect(downButton_, &QAbstractButton::clicked, this, [this] { Step(SpinDirection::Down); });
    connect(this, &QLineEdit::textChanged, this, [this] {
        if (OnChange)
            OnChange();
    });
}

int TSpinEdit::Value() const
{
    return SpinTextValue(text(), minValue_);
}

void TSpinEdit::SetValue(int value)
{
    setText(QString::number(value));
}

void TSpinEdit::Step(SpinDirection direction)
{
    // Text that cannot be read steps from the minimum: with a minimum of 1 and an increment of 10,
    // an empty box goes up to 11.
    SetValue(SteppedSpinValue(Value(), direction, increment_, minValue_, maxValue_));
}

void TSpinEdit::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down) {
        Step(event->key() == Qt::Key_Up ? SpinDirection::Up : SpinDirection::Down);
        event->accept();
        return;
    }
    // Enter is refused before shortcuts are considered, so Ctrl+Enter is refused too. Shortcuts
    // must skip the typing check; other keys, Shift or Alt combinations included, are judged by
    // the text they yield.
    const bool refused =
        IsEnterKey(event) || (!IsShortcut(event) && !IsAcceptedSpinTyping(event->text(), QLocale().decimalPoint()));
    if (refused) {
        QApplication::beep();
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void TSpinEdit::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    // Another window coming to the front, or the box's own context menu, leaves
    // the focus in the box as far as this window is concerned.
    if (event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason)
        return;
    // Setting the same text emits no textChanged, so OnChange runs here only when a value out of
    // bounds was corrected.
    setText(SpinTextOnLeave(text(), minValue_, maxValue_));
}

void TSpinEdit::resizeEvent(QResizeEvent* event)
{
    QLineEdit::resizeEvent(event);
    PlaceButtons();
}

void TSpinEdit::PlaceButtons()
{
    QStyleOptionFrame frame;
    initStyleOption(&frame);
    const int edge = hasFrame() ? style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &frame, this) : 0;
    // The lower button takes the odd pixel, so the two fill the inside without a gap: a height of
    // 25 with an edge of 2 leaves 21, split into 10 and 11.
    const int inner = height() - 2 * edge;
    const int left = width() - edge - kButtonWidth;
    upButton_->setGeometry(left, edge, kButtonWidth, inner / 2);
    downButton_->setGeometry(left, edge + inner / 2, kButtonWidth, inner - inner / 2);
}
