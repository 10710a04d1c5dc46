#include "platform/controls/t_edit.h"

#include <QPainter>
#include <QPalette>

namespace {

// Bevel and frame are one pixel each.
constexpr int kFlatEdge = 2;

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
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        colours.setBrush(group, QPalette::Base, colours.brush(group, QPalette::Button));
    setPalette(colours);
}

void TEdit::SetFlatLook(bool flat)
{
    if (flat == flat_)
        return;
    flat_ = flat;
    setFrame(!flat);
    const int margin = flat ? kFlatEdge : 0;
    setTextMargins(margin, margin, margin, margin);
    update();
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
