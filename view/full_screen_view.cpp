#include "view/full_screen_view.h"

#include "view/picture_drawing.h"
#include "platform/dialog/fitted_picture_view.h"

#include <QCloseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QtMath>

TFullScreenView::TFullScreenView(QWidget* owner) : QWidget(owner, Qt::Window), bitmap_([this] { update(); })
{
    setObjectName(QStringLiteral("FullScreenView"));
    setWindowTitle(QStringLiteral("Orlavo"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
}

void TFullScreenView::SetPicture(TGraphic* picture, QSize shownSize, int orientation)
{
    picture_ = picture;
    shownSize_ = shownSize;
    orientation_ = orientation;
    painted_.Reset();
    Prepare();
    update();
}

bool TFullScreenView::Prepare()
{
    if (!isVisible()) {
        bitmap_.Drop();
        return true;
    }
    return PrepareShownPicture(picture_, bitmap_, FittedSize(), orientation_);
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
    painter.fillRect(event->rect(), Qt::black);
    const QRect target = PictureRect();
    // An empty picture is all black, final at once.
    bool final = true;
    if (!target.isEmpty()) {
        const qreal scale = devicePixelRatioF();
        painter.scale(1 / scale, 1 / scale);
        const QRect screenTarget(QPoint(qRound(target.x() * scale), qRound(target.y() * scale)), FittedSize());
        const QRect exposed = QTransform::fromScale(scale, scale).mapRect(QRectF(event->rect())).toAlignedRect();
        final = DrawShownPicture(painter, picture_, bitmap_, screenTarget, orientation_, exposed);
    }
    if (painted_.Painted(*this, event->region(), final))
        emit PictureComplete();
}

void TFullScreenView::closeEvent(QCloseEvent* event)
{
    event->accept();
    emit Closed();
}

void TFullScreenView::hideEvent(QHideEvent*)
{
    bitmap_.Drop();
}

void TFullScreenView::resizeEvent(QResizeEvent*)
{
    Prepare();
}
