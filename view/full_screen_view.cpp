#include "view/full_screen_view.h"

#include "platform/controls/window_background.h"
#include "platform/picture/picture.h"

#include <QApplication>
#include <QCloseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>

namespace {

// A wheel notch in Qt's unit of angle; each of its lines pans an eighth of the
// screen, as the window's scroll bars step an eighth of its client area.
constexpr int kNotch = 120;
constexpr int kLinesPerScreen = 8;

}  // namespace

TFullScreenView::TFullScreenView(QWidget* owner) : QWidget(owner, Qt::Window), bitmap_([this] { update(); })
{
    setObjectName(QStringLiteral("FullScreenView"));
    setWindowTitle(QStringLiteral("Orlavo"));
    // Qt then erases nothing before a paint, so paintEvent must cover all it is asked for, black
    // included.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    geometry_.SetView(WindowView::FitToWindow);
    geometry_.SetRoom(size());
}

void TFullScreenView::SetPicture(const TPicture& picture, QSize shownSize, int orientation, bool newPicture)
{
    // Compared before geometry_ takes the new size; afterwards the two would always match.
    const bool moved = newPicture || shownSize != geometry_.Picture();
    geometry_.SetScale(devicePixelRatioF());
    geometry_.SetPicture(shownSize);
    if (moved)
        geometry_.CentrePan();
    shown_ = picture.Graphic() != nullptr;
    // A plain pointer, read again by every paint until the next SetPicture: the image must live
    // that long.
    jpeg_ = picture.Jpeg();
    orientation_ = orientation;
    painted_.Reset();
    Prepare();
    changed();
}

ViewGeometry TFullScreenView::OnScreen() const
{
    // A copy, so asking leaves the view's own room alone. The owner must not be null.
    ViewGeometry geometry = geometry_;
    geometry.SetScale(parentWidget()->devicePixelRatioF());
    geometry.SetRoom(parentWidget()->screen()->size());
    return geometry;
}

void TFullScreenView::ShowView(WindowView view)
{
    ViewGeometry geometry = geometry_;
    if (view == WindowView::ActualSize)
        geometry.ZoomTo(1);
    else
        geometry.SetView(view);
    SetGeometry(geometry);
}

void TFullScreenView::SetGeometry(const ViewGeometry& geometry)
{
    geometry_ = geometry;
    // The screen does not change with the view: the pan goes as far as it allows.
    geometry_.SetPan(geometry_.Pan());
    // Fitted counts as 1, so a small picture fitted at factor 3 stays smooth, while a zoom of 3
    // shows sharp squares.
    enlarged_ = EnlargedAt(geometry_.View() == WindowView::FitToWindow ? 1 : geometry_.Factor());
    painted_.Reset();
    // The smooth picture, where one is needed, is asked for by the paint.
    changed();
}

double TFullScreenView::Zoom() const
{
    return geometry_.View() == WindowView::FitToWindow ? 0 : geometry_.Factor();
}

bool TFullScreenView::Prepare()
{
    if (!isVisible()) {
        // A hidden view holds no scaled picture, and answers true so that nobody waits for it.
        bitmap_.Drop();
        return true;
    }
    return PrepareShownPicture(jpeg_, bitmap_, DrawnSize(), orientation_);
}

bool TFullScreenView::ShowsPictureComplete() const
{
    return !shown_ || painted_.IsWhole(*this);
}

QRect TFullScreenView::PictureRect() const
{
    return shown_ ? geometry_.PictureRect() : QRect();
}

bool TFullScreenView::CanPan() const
{
    return shown_ && geometry_.CanPan();
}

void TFullScreenView::PanBy(QPoint delta)
{
    geometry_.PanBy(delta);
    update();
}

void TFullScreenView::changed()
{
    updatePointer();
    update();
}

void TFullScreenView::updatePointer()
{
    drag_.ShowPointer(*this, CanPan());
}

void TFullScreenView::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.fillRect(event->rect(), Qt::black);
    const QRect screenTarget = shown_ ? geometry_.ScreenPictureRect() : QRect();
    // An empty picture is all black, final at once.
    bool final = true;
    if (!screenTarget.isEmpty()) {
        const qreal scale = devicePixelRatioF();
        painter.scale(1 / scale, 1 / scale);
        // In screen pixels, rounded outwards: at scale 1.5 an exposed column 1 spans 1.5 to 3 and
        // becomes columns 1 and 2, leaving no gap.
        const QRect exposed = QTransform::fromScale(scale, scale).mapRect(QRectF(event->rect())).toAlignedRect();
        final = DrawShownPicture(painter, jpeg_, bitmap_, screenTarget, orientation_, exposed, enlarged_);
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
    // A release may never reach a hidden view, so the drag ends here.
    bitmap_.Drop();
    drag_.Stop();
}

void TFullScreenView::resizeEvent(QResizeEvent*)
{
    // The picture's point in the middle of the screen stays there.
    geometry_.SetScale(devicePixelRatioF());
    // Comes before Prepare(), which asks for the picture at the size the new room gives.
    geometry_.ResizeRoom(size());
    Prepare();
    updatePointer();
}

void TFullScreenView::wheelEvent(QWheelEvent* event)
{
    event->accept();
    if (event->modifiers() & Qt::ControlModifier) {
        const QPoint angle = event->angleDelta();
        const int steps = geometry_.WheelNotches(angle.y() != 0 ? angle.y() : angle.x());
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
        // Multiplied before dividing, so that part notches still count: one notch of 120 at 3
        // lines on a height of 1080 pans 120 * 3 * 1080 / 960 = 405.
        delta = QPoint(angle.x() * lines * width() / (kLinesPerScreen * kNotch),
                       angle.y() * lines * height() / (kLinesPerScreen * kNotch));
    }
    PanBy(delta);
}

void TFullScreenView::mousePressEvent(QMouseEvent* event)
{
    if (!drag_.Press(*event, CanPan())) {
        event->ignore();
        return;
    }
    updatePointer();
}

void TFullScreenView::mouseMoveEvent(QMouseEvent* event)
{
    // Read before Move(), which may itself end a drag whose release was lost; the closed hand must
    // then go.
    const bool dragging = drag_.Dragging();
    const std::optional<QPoint> moved = drag_.Move(*event);
    if (!moved) {
        if (dragging)
            updatePointer();
        event->ignore();
        return;
    }
    PanBy(*moved);
}

void TFullScreenView::mouseReleaseEvent(QMouseEvent* event)
{
    if (!drag_.Release(*event)) {
        event->ignore();
        return;
    }
    updatePointer();
}
