/*
 * Lays out a row of child widgets and paints the bar's top edge and the separators. Place appends
 * to a list and Arrange recomputes the whole row from the designed numbers, so repeated passes add
 * up no drift. The list keeps bare pointers, so a placed widget must still exist at every later
 * Arrange.
 */
#include "platform/controls/t_tool_bar.h"

#include <QPainter>

#include <algorithm>

TToolBar::TToolBar(QWidget* parent) : QWidget(parent)
{
    setFocusPolicy(Qt::NoFocus);
    setFixedHeight(kHeight);
}

void TToolBar::Place(QWidget* item, int left, int width, Sizing sizing)
{
    items_.push_back({item, left, width, sizing});
    Arrange();
}

void TToolBar::Arrange()
{
    // Extra width of the growing items so far. With 25-wide items at 0 and 25, a first one growing
    // to 40 makes shift 15 and puts the second at 40.
    int shift = 0;
    for (const Item& item : items_) {
        int width = item.width;
        if (item.sizing == Sizing::Grows)
            width = std::max(width, item.widget->sizeHint().width());
        item.widget->setGeometry(item.left + shift, kEdgeWidth, width, kButtonHeight);
        shift += width - item.width;
    }
}

void TToolBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
    painter.setPen(palette().color(QPalette::Light));
    painter.drawLine(0, 0, width() - 1, 0);
}

TToolButton::TToolButton(TToolBar* parent) : QToolButton(parent)
{
    setAutoRaise(true);
    setFocusPolicy(Qt::NoFocus);
    setToolButtonStyle(Qt::ToolButtonIconOnly);
    setIconSize(QSize(16, 16));
}

void TToolButton::SetGlyph(const QPixmap& glyph)
{
    setIcon(QIcon(glyph));
}

TToolSeparator::TToolSeparator(TToolBar* parent) : QWidget(parent)
{
    setFocusPolicy(Qt::NoFocus);
}

void TToolSeparator::paintEvent(QPaintEvent*)
{
    // A flat toolbar's separator: an etched vertical line in the middle of the gap.
    QPainter painter(this);
    // A gap 8 wide gets its dark line in column 3 and its light one in column 4.
    const int x = width() / 2 - 1;
    painter.setPen(palette().color(QPalette::Dark));
    painter.drawLine(x, 0, x, height() - 1);
    painter.setPen(palette().color(QPalette::Light));
    painter.drawLine(x + 1, 0, x + 1, height() - 1);
}
