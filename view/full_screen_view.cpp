#include "view/full_screen_view.h"

#include "platform/dialog/fitted_picture_view.h"

#include <QCloseEvent>
#include <QPaintEvent>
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
    painted_.Reset();
    update();
}

bool TFullScreenView::ShowsPictureComplete() const
{
    return !picture_ || painted_.IsWhole(*this);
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

void TFullScreenView::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    const QRect target = PictureRect();
    const QImage shown = target.isEmpty() ? QImage() : bitmap_.At(picture_, FittedSize(), orientation_);
    if (!shown.isNull()) {
        const qreal scale = devicePixelRatioF();
        painter.scale(1 / scale, 1 / scale);
        painter.drawImage(QPoint(qRound(target.x() * scale), qRound(target.y() * scale)), shown);
    }
    // An empty picture is all black, final at once.
    if (painted_.Painted(*this, event->region(), target.isEmpty() || !shown.isNull()))
        emit PictureComplete();
}

void TFullScreenView::closeEvent(QCloseEvent* event)
{
    event->accept();
    emit Closed();
}
