/*
 * Paints a push button by hand and adds Enter to the keys that press it. The down state kept by
 * QAbstractButton joins the two halves: the mouse and key handlers change it, and paintEvent reads
 * it to choose the gradient, drop the hover ring and move the caption. Mouse and Space clicks come
 * from the base class, Enter clicks from keyReleaseEvent.
 */
#include "platform/controls/t_xp_button.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace {

constexpr qreal kCornerRadius = 3.0;
const QColor kOutline(0, 60, 116);
const QColor kFaceTop(255, 255, 255);
const QColor kFaceBottom(214, 208, 197);
const QColor kPressedTop(226, 223, 214);
const QColor kPressedBottom(238, 236, 228);
const QColor kHoverRing(248, 179, 48);
// The face is light in every colour scheme, so the caption stays dark.
const QColor kCaption(0, 0, 0);

bool IsEnterKey(const QKeyEvent* event)
{
    return event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
}

QPainterPath RoundedRect(const QRectF& rect, qreal radius)
{
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

}  // namespace

TxpButton::TxpButton(QWidget* parent)
    : QAbstractButton(parent)
{
    // Tab reaches it; of the mouse buttons only the left one takes the focus
    // (mousePressEvent), so a right or middle click leaves it where it is.
    setFocusPolicy(Qt::TabFocus);
    // Makes Qt repaint when the mouse enters or leaves; without it the ring, decided only in
    // paintEvent, could go stale.
    setAttribute(Qt::WA_Hover);
}

void TxpButton::SetCaption(const QString& caption)
{
    caption_ = caption;
    // The base class's text stays empty, so assistive tools need the caption given to them here.
    setAccessibleName(caption);
    update();
}

QSize TxpButton::sizeHint() const
{
    const QFontMetrics metrics = fontMetrics();
    // Eight pixels on either side of the text. A font 12 high gives the minimum of 22, one 16 high
    // gives 24.
    return {metrics.horizontalAdvance(caption_) + 16, qMax(22, metrics.height() + 8)};
}

void TxpButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Half a pixel in, the one-pixel pen covers whole pixels, which keeps the antialiased edge
    // sharp and inside the widget.
    const QRectF outer = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const bool down = isDown();

    QLinearGradient face(outer.topLeft(), outer.bottomLeft());
    face.setColorAt(0, down ? kPressedTop : kFaceTop);
    face.setColorAt(1, down ? kPressedBottom : kFaceBottom);
    painter.setPen(QPen(kOutline, 1));
    painter.setBrush(face);
    painter.drawPath(RoundedRect(outer, kCornerRadius));

    if (underMouse() && !down) {
        painter.setPen(QPen(kHoverRing, 2));
        painter.setBrush(Qt::NoBrush);
        // This path runs 2 pixels in, so the two-pixel pen covers pixels 1 to 3, just inside the
        // outline.
        painter.drawPath(RoundedRect(outer.adjusted(1.5, 1.5, -1.5, -1.5), kCornerRadius - 1));
    }

    painter.setRenderHint(QPainter::Antialiasing, false);
    if (hasFocus()) {
        painter.setPen(QPen(kCaption, 1, Qt::DotLine));
        painter.setBrush(Qt::NoBrush);
        // drawRect draws its right and bottom lines one pixel past the given size, so -4 there
        // leaves the same 3-pixel margin as on the left and top.
        painter.drawRect(rect().adjusted(3, 3, -4, -4));
    }

    const QRect textArea = down ? rect().translated(1, 1) : rect();
    painter.setPen(kCaption);
    painter.drawText(textArea, Qt::AlignCenter | Qt::TextSingleLine, caption_);
}

void TxpButton::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        setFocus(Qt::MouseFocusReason);
    QAbstractButton::mousePressEvent(event);
}

void TxpButton::keyPressEvent(QKeyEvent* event)
{
    // Space is QAbstractButton's own; Enter works the same way here.
    if (!IsEnterKey(event)) {
        QAbstractButton::keyPressEvent(event);
        return;
    }
    if (!event->isAutoRepeat())
        setDown(true);
    event->accept();
}

void TxpButton::keyReleaseEvent(QKeyEvent* event)
{
    if (!IsEnterKey(event)) {
        QAbstractButton::keyReleaseEvent(event);
        return;
    }
    // Auto-repeat sends releases too, and only the real one counts. The down test ignores an Enter
    // that was pressed while another widget had the focus.
    if (!event->isAutoRepeat() && isDown()) {
        setDown(false);
        click();
    }
    event->accept();
}
