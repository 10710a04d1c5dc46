#include "platform/controls/t_scroll_box.h"

#include <algorithm>
#include <cmath>

TScrollBox::TScrollBox(QWidget* parent) : QFrame(parent)
{
    setFrameStyle(QFrame::WinPanel | QFrame::Sunken);
    setFocusPolicy(Qt::NoFocus);
    // Pictures can be far larger than any screen.
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
}

// The size takes effect at once, shown or not (Qt defers resize events of hidden
// widgets), so the window's scroll range follows immediately.
void TScrollBox::SetWidth(int pixels)
{
    resize(toLayoutUnits(pixels), height());
    sizeChanged();
}

void TScrollBox::SetHeight(int pixels)
{
    resize(width(), toLayoutUnits(pixels));
    sizeChanged();
}

void TScrollBox::SetSize(QSize pixels)
{
    resize(toLayoutUnits(pixels.width()), toLayoutUnits(pixels.height()));
    sizeChanged();
}

int TScrollBox::toLayoutUnits(int pixels) const
{
    return static_cast<int>(std::ceil(pixels / devicePixelRatioF()));
}

void TScrollBox::MoveTo(QPoint position)
{
    if (position == pos())
        return;
    move(position);
    emit Resized();
}

void TScrollBox::SetClient(QWidget* client)
{
    client_ = client;
    sizeChanged();
}

void TScrollBox::sizeChanged()
{
    if (client_) {
        const QRect inside = contentsRect();
        client_->setGeometry(inside.x(), inside.y(), std::max(0, inside.width()), std::max(0, inside.height()));
    }
    emit Resized();
}
