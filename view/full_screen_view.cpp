#include "view/full_screen_view.h"

#include "platform/controls/window_background.h"
#include "platform/dialog/fitted_picture_view.h"

#include <QApplication>
#include <QCloseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QtMath>

#include <algorithm>

namespace {

// A wheel notch in Qt's unit of angle; each of its lines pans an eighth of the
// screen, as the window's scroll bars step an eighth of its client area.
constexpr int kNotch = 120;
constexpr int kLinesPerScreen = 8;

// Where a side of `drawn` screen pixels goes on a side of `screen` pixels: in the
// middle when it fits (`centred`, the middle as the view centres it), otherwise
// with the picture's point `centre` (of `shown` pixels) in the middle, as far as
// the picture goes.
int SideStart(int drawn, int screen, int centred, double centre, int shown)
{
    if (drawn <= screen)
        return centred;
    const double start = screen / 2.0 - centre * drawn / shown;
    return std::clamp(int(std::lround(start)), screen - drawn, 0);
}

}  // namespace

TFullScreenView::TFullScreenView(QWidget* owner) : QWidget(owner, Qt::Window), bitmap_([this] { update(); })
{
    setObjectName(QStringLiteral("FullScreenView"));
    setWindowTitle(QStringLiteral("Orlavo"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
}

void TFullScreenView::SetPicture(TGraphic* picture, QSize shownSize, int orientation, bool newPicture)
{
    if (newPicture || shownSize != shownSize_)
        centre_ = QPointF(shownSize.width() / 2.0, shownSize.height() / 2.0);
    picture_ = picture;
    shownSize_ = shownSize;
    orientation_ = orientation;
    painted_.Reset();
    Prepare();
    changed();
}

void TFullScreenView::SetZoom(double zoom, Enlarged enlarged, std::optional<QPoint> anchor)
{
    if (zoom == zoom_ && enlarged == enlarged_ && !anchor)
        return;
    const qreal scale = devicePixelRatioF();
    const QRect before = screenRect();
    const QPointF at = anchor ? QPointF(*anchor) * scale : QPointF(screenSize().width() / 2.0, screenSize().height() / 2.0);
    // The picture's point under the anchor, kept there.
    QPointF point = centre_;
    if (!before.isEmpty())
        point = QPointF((at.x() - before.x()) * shownSize_.width() / before.width(),
                        (at.y() - before.y()) * shownSize_.height() / before.height());
    zoom_ = zoom;
    enlarged_ = enlarged;
    const QSize drawn = DrawnSize();
    if (!drawn.isEmpty()) {
        const QPointF middle(screenSize().width() / 2.0, screenSize().height() / 2.0);
        centre_ = point + QPointF((middle.x() - at.x()) * shownSize_.width() / drawn.width(),
                                  (middle.y() - at.y()) * shownSize_.height() / drawn.height());
    }
    holdCentre();
    painted_.Reset();
    // The smooth picture, where one is needed, is asked for by the paint.
    changed();
}

double TFullScreenView::ZoomFactor() const
{
    if (zoom_ > 0)
        return zoom_;
    const QSize drawn = DrawnSize();
    if (drawn.isEmpty() || shownSize_.isEmpty())
        return 1;
    return shownSize_.width() >= shownSize_.height() ? double(drawn.width()) / shownSize_.width()
                                                    : double(drawn.height()) / shownSize_.height();
}

bool TFullScreenView::Prepare()
{
    if (!isVisible()) {
        bitmap_.Drop();
        return true;
    }
    return PrepareShownPicture(picture_, bitmap_, DrawnSize(), orientation_);
}

bool TFullScreenView::ShowsPictureComplete() const
{
    return !picture_ || painted_.IsWhole(*this);
}

QSize TFullScreenView::screenSize() const
{
    const qreal scale = devicePixelRatioF();
    return QSize(qFloor(width() * scale), qFloor(height() * scale));
}

QSize TFullScreenView::DrawnSize() const
{
    if (shownSize_.isEmpty())
        return QSize(0, 0);
    if (zoom_ > 0)
        return QSize(std::max(1, int(std::lround(shownSize_.width() * zoom_))),
                     std::max(1, int(std::lround(shownSize_.height() * zoom_))));
    return ::FittedSize(shownSize_, screenSize());
}

// A picture drawn at `drawn` screen pixels, in the middle of the view.
QRect TFullScreenView::middleTarget(QSize drawn) const
{
    const qreal scale = devicePixelRatioF();
    QRect target(QPoint(0, 0), QSize(qCeil(drawn.width() / scale), qCeil(drawn.height() / scale)));
    target.moveCenter(rect().center());
    return target;
}

QRect TFullScreenView::PictureRect() const
{
    const qreal scale = devicePixelRatioF();
    const QSize drawn = DrawnSize();
    if (!picture_ || drawn.isEmpty())
        return {};
    QRect target = middleTarget(drawn);
    // Sides larger than the screen are where the panning put them.
    const QRect screen = screenRect();
    const QSize view = screenSize();
    if (drawn.width() > view.width())
        target.moveLeft(qFloor(screen.x() / scale));
    if (drawn.height() > view.height())
        target.moveTop(qFloor(screen.y() / scale));
    return target;
}

QRect TFullScreenView::screenRect() const
{
    const qreal scale = devicePixelRatioF();
    const QSize drawn = DrawnSize();
    if (!picture_ || drawn.isEmpty())
        return {};
    const QRect target = middleTarget(drawn);
    const QSize view = screenSize();
    return QRect(QPoint(SideStart(drawn.width(), view.width(), qRound(target.x() * scale), centre_.x(),
                                  shownSize_.width()),
                        SideStart(drawn.height(), view.height(), qRound(target.y() * scale), centre_.y(),
                                  shownSize_.height())),
                 drawn);
}

bool TFullScreenView::CanPan() const
{
    const QSize drawn = DrawnSize();
    const QSize view = screenSize();
    return picture_ && (drawn.width() > view.width() || drawn.height() > view.height());
}

void TFullScreenView::PanBy(QPoint delta)
{
    const QSize drawn = DrawnSize();
    if (drawn.isEmpty())
        return;
    const qreal scale = devicePixelRatioF();
    centre_ -= QPointF(delta.x() * scale * shownSize_.width() / drawn.width(),
                       delta.y() * scale * shownSize_.height() / drawn.height());
    holdCentre();
    update();
}

// The centre as the drawing has it: no further than the picture's edges allow, and
// in the middle of a side that fits.
void TFullScreenView::holdCentre()
{
    const QRect screen = screenRect();
    if (screen.isEmpty())
        return;
    const QSize view = screenSize();
    centre_ = QPointF(screen.width() > view.width()
                          ? (view.width() / 2.0 - screen.x()) * shownSize_.width() / screen.width()
                          : shownSize_.width() / 2.0,
                      screen.height() > view.height()
                          ? (view.height() / 2.0 - screen.y()) * shownSize_.height() / screen.height()
                          : shownSize_.height() / 2.0);
}

void TFullScreenView::changed()
{
    updatePointer();
    update();
}

void TFullScreenView::updatePointer()
{
    if (dragFrom_)
        setCursor(Qt::ClosedHandCursor);
    else if (CanPan())
        setCursor(Qt::OpenHandCursor);
    else
        unsetCursor();
}

void TFullScreenView::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.fillRect(event->rect(), Qt::black);
    const QRect screenTarget = screenRect();
    // An empty picture is all black, final at once.
    bool final = true;
    if (!screenTarget.isEmpty()) {
        const qreal scale = devicePixelRatioF();
        painter.scale(1 / scale, 1 / scale);
        const QRect exposed = QTransform::fromScale(scale, scale).mapRect(QRectF(event->rect())).toAlignedRect();
        final = DrawShownPicture(painter, picture_, bitmap_, screenTarget, orientation_, exposed, enlarged_);
    }
    if (painted_.Painted(*this, event->region(), final))
        emit PictureComplete();
}

void TFullScreenView::closeEvent(QCloseEvent* event)
{
    event->accept();
    emit Closed();
}

void TFullScreenView::showEvent(QShowEvent*)
{
    // What the screen shows before the first paint, and wherever the view is
    // uncovered, is the view's black.
    if (!backgroundSet_) {
        backgroundSet_ = true;
        FillExposedAreasWith(*this, Qt::black);
    }
    updatePointer();
}

void TFullScreenView::hideEvent(QHideEvent*)
{
    bitmap_.Drop();
    dragFrom_.reset();
}

void TFullScreenView::resizeEvent(QResizeEvent*)
{
    holdCentre();
    Prepare();
    updatePointer();
}

void TFullScreenView::wheelEvent(QWheelEvent* event)
{
    event->accept();
    if (event->modifiers() & Qt::ControlModifier) {
        const QPoint angle = event->angleDelta();
        wheelRest_ += angle.y() != 0 ? angle.y() : angle.x();
        const int steps = wheelRest_ / kNotch;
        wheelRest_ -= steps * kNotch;
        if (steps != 0)
            emit ZoomAsked(steps, event->position().toPoint());
        return;
    }
    if (!CanPan())
        return;
    QPoint delta = event->pixelDelta();
    if (delta.isNull()) {
        const QPoint angle = event->angleDelta();
        const int lines = QApplication::wheelScrollLines();
        delta = QPoint(angle.x() * lines * width() / (kLinesPerScreen * kNotch),
                       angle.y() * lines * height() / (kLinesPerScreen * kNotch));
    }
    PanBy(delta);
}

void TFullScreenView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !CanPan()) {
        event->ignore();
        return;
    }
    dragFrom_ = event->globalPosition().toPoint();
    updatePointer();
}

void TFullScreenView::mouseMoveEvent(QMouseEvent* event)
{
    if (dragFrom_ && !(event->buttons() & Qt::LeftButton)) {  // its release went elsewhere
        dragFrom_.reset();
        updatePointer();
    }
    if (!dragFrom_) {
        event->ignore();
        return;
    }
    const QPoint now = event->globalPosition().toPoint();
    PanBy(now - *dragFrom_);
    dragFrom_ = now;
}

void TFullScreenView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !dragFrom_) {
        event->ignore();
        return;
    }
    dragFrom_.reset();
    updatePointer();
}
