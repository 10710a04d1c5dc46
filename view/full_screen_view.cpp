#include "view/full_screen_view.h"

#include "platform/dialog/fitted_picture_view.h"

#include <QCloseEvent>
#include <QPainter>
#include <QtMath>

TFullScreenView::TFullScreenView(QWidget* owner) : QWidget(owner, Qt::Window)
{
    setObjectName(QStringLiteral("FullScreenView"));
    setWindowTitle(QStringLiteral("Orlavo"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
}

void TFullScreenView::SetPicture(const TGraphic* picture, QSize shownSize, int orientation)
{
    picture_ = picture;
    shownSize_ = shownSize;
    orientation_ = orientation;
    update();
}

QSize TFullScreenView::FittedSize() const
{
    const qreal scale = devicePixelRatioF();
    return ::FittedSize(shownSize_, QSize(qFloor(width() * scale), qFloor(height() * scale)));
}

QRect TFullScreenView::PictureRect() const
{
    const qreal scale = devicePixelRatioF();
    const QSize fitted = FittedSize();
    if (!picture_ || fitted.isEmpty())
        return {};
    QRect target(QPoint(0, 0), QSize(qCeil(fitted.width() / scale), qCeil(fitted.height() / scale)));
    target.moveCenter(rect().center());
    return target;
}

void TFullScreenView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    const QRect target = PictureRect();
    if (target.isEmpty())
        return;
    const QImage shown = bitmap_.At(picture_, FittedSize(), orientation_);
    if (shown.isNull())
        return;
    const qreal scale = devicePixelRatioF();
    painter.scale(1 / scale, 1 / scale);
    painter.drawImage(QPoint(qRound(target.x() * scale), qRound(target.y() * scale)), shown);
}

void TFullScreenView::closeEvent(QCloseEvent* event)
{
    event->accept();
    emit Closed();
}
