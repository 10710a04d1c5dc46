/*
 * Shows read-only text in a box that reports how wide it must be to show all of it. Changes of
 * text, font, style or look emit FittingWidthChanged, and sizeHint then measures afresh, since no
 * width is stored. In the flat look the style's frame is off and paintEvent draws two outlines
 * over the base class's painting; mouse and focus events only ask for a repaint, which looks up
 * the hot state itself.
 */
#include "platform/controls/t_edit.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QtMath>
#include <QPalette>

namespace {

// Bevel and frame are one pixel each.
constexpr int kFlatEdge = 2;
// The line edit's own inner margin on each side of its text, and its cursor.
constexpr int kInnerMargin = 2;
constexpr int kCursorWidth = 1;

QColor Mix(const QColor& a, const QColor& b, double weightOfB)
{
    const auto mix = [weightOfB](int x, int y) { return qRound(x + (y - x) * weightOfB); };
    return QColor(mix(a.red(), b.red()), mix(a.green(), b.green()), mix(a.blue(), b.blue()));
}

}  // namespace

TEdit::TEdit(QWidget* parent)
    : QLineEdit(parent)
{
    setReadOnly(true);
    QPalette colours = palette();
    // Set for all three groups, so the box keeps the button colour when its window is inactive or
    // the box is disabled.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        colours.setBrush(group, QPalette::Base, colours.brush(group, QPalette::Button));
    setPalette(colours);
    connect(this, &QLineEdit::textChanged, this, [this] { emit FittingWidthChanged(); });
}

void TEdit::SetFlatLook(bool flat)
{
    if (flat == flat_)
        return;
    flat_ = flat;
    setFrame(!flat);
    // Without the style's frame, nothing else would keep the text clear of the two outlines drawn
    // in paintEvent.
    const int margin = flat ? kFlatEdge : 0;
    setTextMargins(margin, margin, margin, margin);
    update();
    emit FittingWidthChanged();
}

QSize TEdit::sizeHint() const
{
    return QSize(FittingWidth(), QLineEdit::sizeHint().height());
}

int TEdit::FittingWidth() const
{
    // The contents' inset in a box of any width, from the style and the margins.
    QStyleOptionFrame panel;
    initStyleOption(&panel);
    panel.rect = QRect(0, 0, 1000, 100);
    const QRect contents = style()->subElementRect(QStyle::SE_LineEditContents, &panel, this);
    const QMargins margins = textMargins();
    // The width of 1000 cancels out, leaving only what surrounds the text. In the flat look, with
    // a style that insets nothing, this is 2 + 2 + 2 * 2 = 8; text 40.3 wide then needs 8 + 41 + 1
    // = 50.
    const int insets = panel.rect.width() - contents.width() + margins.left() + margins.right() + 2 * kInnerMargin;
    const qreal text = QFontMetricsF(font()).horizontalAdvance(this->text());
    return insets + qCeil(text) + kCursorWidth;
}

QColor TEdit::PlainFrameColor() const
{
    return QColor(palette().color(QPalette::Active, QPalette::Button).darker(125).rgb());
}

QColor TEdit::HotFrameColor() const
{
    return Mix(palette().color(QPalette::Active, QPalette::Highlight), Qt::white, 0.4);
}

void TEdit::paintEvent(QPaintEvent* event)
{
    QLineEdit::paintEvent(event);
    if (!flat_)
        return;
    QPainter painter(this);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(palette().color(QPalette::Active, QPalette::Mid));
    // A one-pixel pen draws a rectangle one pixel wider and higher than given, so both are shrunk
    // by one to stay inside the box.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    painter.setPen(IsHot() ? HotFrameColor() : PlainFrameColor());
    painter.drawRect(rect().adjusted(1, 1, -2, -2));
}

void TEdit::enterEvent(QEnterEvent* event)
{
    QLineEdit::enterEvent(event);
    update();
}

void TEdit::leaveEvent(QEvent* event)
{
    QLineEdit::leaveEvent(event);
    update();
}

void TEdit::focusInEvent(QFocusEvent* event)
{
    QLineEdit::focusInEvent(event);
    update();
}

void TEdit::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    update();
}

void TEdit::changeEvent(QEvent* event)
{
    QLineEdit::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        emit FittingWidthChanged();
}
