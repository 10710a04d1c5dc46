#include "view/view_modes.h"

#include "view/full_screen_view.h"
#include "view/picture_context_menu.h"
#include "view/zoom_indicator.h"
#include "view/zoom_steps.h"
#include "platform/controls/form_client.h"
#include "platform/controls/t_image.h"
#include "platform/controls/t_scroll_box.h"
#include "platform/dialog/fitted_picture_view.h"
#include "platform/decoding/jpeg_scale.h"
#include "platform/picture/jpeg_image.h"
#include "platform/picture/orientation.h"

#include <QMouseEvent>
#include <QScopedValueRollback>
#include <QScreen>
#include <QScrollBar>
#include <QWheelEvent>
#include <QtMath>

#include <algorithm>

namespace {

// A zoomed picture area stays this far within the widgets' limit on a side, with
// room for its edges and its place under the toolbar.
constexpr int kMostSide = QWIDGETSIZE_MAX - 4096;
// A wheel notch, in Qt's unit of angle: one zoom step.
constexpr int kNotch = 120;

QSize ScreenPixels(QSize size, qreal scale)
{
    return QSize(qFloor(size.width() * scale), qFloor(size.height() * scale));
}

// The factor a picture of `shown` size drawn at `drawn` size is shown at, from its
// longer side (the one rounding moves least).
double FactorOf(QSize shown, QSize drawn)
{
    if (shown.isEmpty() || drawn.isEmpty())
        return 1;
    return shown.width() >= shown.height() ? double(drawn.width()) / shown.width()
                                           : double(drawn.height()) / shown.height();
}

}  // namespace

QSize FittedBoxSize(QSize picture, QSize area, int edges)
{
    if (picture.isEmpty())
        return QSize(0, 0);
    const QSize inside = (area - QSize(edges, edges)).expandedTo(QSize(1, 1));
    return FittedSize(picture, inside) + QSize(edges, edges);
}

ViewModes::ViewModes(const PictureWindow& window)
    : QObject(window.window),
      window_(window),
      home_(window.area->pos()),
      viewport_(window.client->viewport()),
      painter_(*window.image),
      fullScreenView_(new TFullScreenView(window.window)),
      menu_(new PictureContextMenu(*this, window.window)),
      windowIndicator_(new ZoomIndicator(window.client->viewport(), QStringLiteral("ZoomIndicator"))),
      fullScreenIndicator_(new ZoomIndicator(fullScreenView_, QStringLiteral("FullScreenZoomIndicator")))
{
    // Anywhere over the picture area, the room under the toolbar included, and
    // anywhere on the full screen.
    for (QWidget* widget : {static_cast<QWidget*>(window.area), static_cast<QWidget*>(window.image),
                            static_cast<QWidget*>(fullScreenView_), window.workspace})
        if (widget)
            menu_->AttachTo(widget);
    connect(fullScreenView_, &TFullScreenView::Closed, this, [this] { SetFullScreen(false); });
    connect(fullScreenView_, &TFullScreenView::ZoomAsked, this, [this](int steps, QPoint at) {
        if (fullScreen_)
            zoomSteps(steps, at);
    });
    // A decoding that has ended gets its smooth picture made.
    connect(window.image, &TImage::PixelsChanged, this, [this] {
        painter_.Prepare();
        if (fullScreen_) {
            fullScreenView_->Prepare();
            fullScreenView_->update();
        }
    });
    // The fitted picture follows the window's size (and its scroll bars coming and
    // going); a picture smaller than the room it has stays in its middle.
    connect(window.client, &TFormClient::CanvasResized, this, [this] {
        if (inWindow_.view == WindowView::FitToWindow)
            layOut();
        else
            place();
    });
    connect(window.area, &TScrollBox::Resized, this, &ViewModes::place);
    for (QScrollBar* bar : {window.client->horizontalScrollBar(), window.client->verticalScrollBar()})
        connect(bar, &QScrollBar::rangeChanged, this, &ViewModes::updatePointer);
    // Ctrl+wheel anywhere over the client area zooms; the left button drags the picture.
    window.client->viewport()->installEventFilter(this);
    window.image->installEventFilter(this);
}

ViewModes::~ViewModes() = default;

QLabel* ViewModes::WindowZoomIndicator() const
{
    return windowIndicator_;
}

QLabel* ViewModes::FullScreenZoomIndicator() const
{
    return fullScreenIndicator_;
}

void ViewModes::SetView(WindowView view)
{
    if (view == ShownView())
        return;
    if (view == WindowView::Zoomed) {
        SetZoom(ZoomFactor());
        return;
    }
    (fullScreen_ ? inFullScreen_ : inWindow_) = Scale{view, 1};
    layOut();
    // Actual size shows the picture from its top-left corner, as at its opening.
    if (view == WindowView::ActualSize && !fullScreen_) {
        window_.client->horizontalScrollBar()->setValue(0);
        window_.client->verticalScrollBar()->setValue(0);
    }
    changed(true);
}

void ViewModes::SetZoom(double factor)
{
    const double to = std::clamp(factor, SmallestZoom(), std::max(SmallestZoom(), std::min(LargestZoom(), mostZoom())));
    if (fullScreen_)
        zoomFullScreen(to, std::nullopt);
    else
        zoomWindow(to, std::nullopt);
    changed(true);
}

void ViewModes::ZoomIn()
{
    zoomSteps(1, std::nullopt);
}

void ViewModes::ZoomOut()
{
    zoomSteps(-1, std::nullopt);
}

void ViewModes::zoomSteps(int steps, std::optional<QPoint> at)
{
    // Without a picture there is nothing to zoom: the next one opens in the view
    // the user has.
    if (ShownSize().isEmpty())
        return;
    const double from = ZoomFactor();
    const double to = ZoomStepFrom(from, steps, mostZoom());
    // No step further that way leaves the view as it is: a fitted picture stays
    // fitted, following the window.
    if (to != from) {
        if (fullScreen_)
            zoomFullScreen(to, at);
        else
            zoomWindow(to, at);
    }
    // At either end the factor shows all the same: the step was heard.
    changed(true);
}

// Zoomed to `to` keeping the picture's point under `at` (the client's viewport's
// coordinates) where it is, or the one in the middle of what shows.
void ViewModes::zoomWindow(double to, std::optional<QPoint> at)
{
    TFormClient& client = *window_.client;
    QWidget* viewport = client.viewport();
    const QPoint anchor = at ? *at : shownArea().center();
    const qreal scale = window_.window->devicePixelRatioF();
    const double from = windowFactor();
    const QPoint origin = window_.image->mapTo(viewport, QPoint(0, 0));
    const QPointF point = QPointF(anchor - origin) * scale / from;  // in shown picture pixels
    inWindow_ = Scale{WindowView::Zoomed, to};
    layOut();
    const QPoint moved = window_.image->mapTo(client.Canvas(), QPoint(0, 0));
    const QPointF wanted = QPointF(moved) + point * to / scale - QPointF(anchor);
    client.horizontalScrollBar()->setValue(qRound(wanted.x()));
    client.verticalScrollBar()->setValue(qRound(wanted.y()));
    updatePointer();
}

void ViewModes::zoomFullScreen(double to, std::optional<QPoint> at)
{
    inFullScreen_ = Scale{WindowView::Zoomed, to};
    fullScreenView_->SetZoom(to, EnlargedAt(to), at);
    layOut();
}

void ViewModes::SetFullScreen(bool on)
{
    if (on == fullScreen_)
        return;
    fullScreen_ = on;
    if (on) {
        inFullScreen_ = Scale{WindowView::FitToWindow, 1};
        fullScreenView_->SetZoom(0, Enlarged::Smooth);
        fullScreenView_->showFullScreen();
        fullScreenView_->raise();
        fullScreenView_->activateWindow();
    } else {
        fullScreenIndicator_->hide();
        fullScreenView_->hide();
        window_.window->activateWindow();
    }
    layOut();
    changed(false);
}

void ViewModes::SetTurnAsCamera(bool on)
{
    if (on == turnAsCamera_)
        return;
    turnAsCamera_ = on;
    layOut();
    changed(false);
}

void ViewModes::changed(bool indicate)
{
    if (indicate && pictureShown_)
        showZoom();
    emit Changed();
}

void ViewModes::showZoom()
{
    const QString text = ZoomText(ZoomFactor());
    if (fullScreen_)
        fullScreenIndicator_->ShowOver(text, fullScreenView_->rect());
    else
        windowIndicator_->ShowOver(text, shownArea());
}

// The part of the picture area that shows, in the client's viewport's coordinates.
QRect ViewModes::shownArea() const
{
    QWidget* viewport = window_.client->viewport();
    const QRect area(window_.area->mapTo(viewport, QPoint(0, 0)), window_.area->size());
    const QRect shown = area & viewport->rect();
    return shown.isEmpty() ? viewport->rect() : shown;
}

int ViewModes::ShownOrientation() const
{
    return TurnFor(orientation_);
}

QSize ViewModes::ShownSize() const
{
    return OrientedSize(header_, ShownOrientation());
}

double ViewModes::ZoomFactor() const
{
    return fullScreen_ ? fullScreenView_->ZoomFactor() : windowFactor();
}

double ViewModes::windowFactor() const
{
    switch (inWindow_.view) {
    case WindowView::ActualSize:
        return 1;
    case WindowView::Zoomed:
        return inWindow_.zoom;
    case WindowView::FitToWindow:
        break;
    }
    return pictureShown_ ? FactorOf(ShownSize(), drawnSize(ShownSize())) : 1;
}

double ViewModes::mostZoom() const
{
    return MostZoomWithin(ShownSize(), kMostSide);
}

double ViewModes::fullScreenZoom() const
{
    switch (inFullScreen_.view) {
    case WindowView::FitToWindow:
        return 0;
    case WindowView::ActualSize:
        return 1;
    case WindowView::Zoomed:
        break;
    }
    return inFullScreen_.zoom;
}

// The picture area fitted to the client area under the toolbar, in screen pixels.
// Fitted, it needs no scroll bar: the client area is taken without them.
QSize ViewModes::fittedBox(QSize shown) const
{
    const qreal scale = window_.window->devicePixelRatioF();
    const TScrollBox& area = *window_.area;
    const QSize client = window_.client->FullSize() - QSize(home_.x(), home_.y());
    return FittedBoxSize(shown, ScreenPixels(client, scale), qCeil(2 * area.frameWidth() * scale));
}

// The size Image1 draws a picture of `shown` size at, in screen pixels.
QSize ViewModes::drawnSize(QSize shown) const
{
    switch (inWindow_.view) {
    case WindowView::ActualSize:
        return shown;
    case WindowView::Zoomed:
        return ZoomedSize(shown, inWindow_.zoom);
    case WindowView::FitToWindow:
        break;
    }
    const int edges = qCeil(2 * window_.area->frameWidth() * window_.window->devicePixelRatioF());
    return fittedBox(shown) - QSize(edges, edges);
}

// The picture area's size for the shown picture in the window's view: at actual
// size the picture's own (its edges cover its last pixels, as they always did);
// fitted or zoomed, the drawn picture inside the edges.
QSize ViewModes::boxSize() const
{
    switch (inWindow_.view) {
    case WindowView::ActualSize:
        return ShownSize();
    case WindowView::FitToWindow:
        return fittedBox(ShownSize());
    case WindowView::Zoomed:
        break;
    }
    if (ShownSize().isEmpty())
        return QSize(0, 0);
    const int edges = qCeil(2 * window_.area->frameWidth() * window_.window->devicePixelRatioF());
    return drawnSize(ShownSize()) + QSize(edges, edges);
}

int ViewModes::TurnFor(int orientation) const
{
    return turnAsCamera_ ? orientation : 1;
}

QSize ViewModes::DrawnSizeFor(QSize header, int orientation) const
{
    const QSize shown = OrientedSize(header, TurnFor(orientation));
    if (!fullScreen_)
        return drawnSize(shown);
    const QSize screen = ScreenPixels(window_.window->screen()->size(), window_.window->devicePixelRatioF());
    const double zoom = fullScreenZoom();
    return zoom > 0 ? ZoomedSize(shown, zoom) : ::FittedSize(shown, screen);
}

int ViewModes::DecodeScaleFor(QSize header, int orientation) const
{
    return JpegScaleNumerator(header, OrientedSize(DrawnSizeFor(header, orientation), TurnFor(orientation)));
}

QSize ViewModes::PictureShown(QSize header, int orientation)
{
    return pictureShown(header, orientation, true);
}

QSize ViewModes::PictureShownAgain(QSize header, int orientation)
{
    return pictureShown(header, orientation, false);
}

QSize ViewModes::pictureShown(QSize header, int orientation, bool newPicture)
{
    pictureShown_ = true;
    header_ = header;
    orientation_ = orientation;
    decodeScale_ = DecodeScaleFor(header, orientation);
    showPictureInViews(newPicture);
    return boxSize();
}

void ViewModes::showPictureInViews(bool newPicture)
{
    TGraphic* picture = window_.image->Picture().Graphic();
    const auto* jpeg = dynamic_cast<const TJPEGImage*>(picture);
    // A picture waiting for a finer decoding shows its coarser self enlarged, in
    // every view.
    const bool standIn = jpeg && !jpeg->StandIn().isNull();
    const bool plain = inWindow_.view == WindowView::ActualSize && ShownOrientation() == 1 && !standIn;
    painter_.Set(!plain, drawnSize(ShownSize()), ShownOrientation(), EnlargedAt(windowFactor()));
    const double zoom = fullScreenZoom();
    fullScreenView_->SetZoom(zoom, EnlargedAt(zoom > 0 ? zoom : 1));
    fullScreenView_->SetPicture(picture, ShownSize(), ShownOrientation(), newPicture);
}

bool ViewModes::IsSettled()
{
    const auto* jpeg = dynamic_cast<const TJPEGImage*>(window_.image->Picture().Graphic());
    if (!pictureShown_ || !jpeg)
        return true;
    if (!jpeg->IsDecoded())
        return false;
    const bool windowSettled = painter_.Prepare();
    return windowSettled && (!fullScreen_ || fullScreenView_->Prepare());
}

// After a change of view: the picture area's size and place, what the views draw,
// and a finer decoding where the picture now shows larger than it was decoded.
void ViewModes::layOut()
{
    if (!pictureShown_ || layingOut_) {
        place();
        return;
    }
    QScopedValueRollback<bool> guard(layingOut_, true);
    // A complete bitmap is scaled down as it is; only a view larger than it was
    // decoded for, or a decoding still under way, takes another scale.
    const int needed = DecodeScaleFor(header_, orientation_);
    TGraphic* picture = window_.image->Picture().Graphic();
    const auto* jpeg = dynamic_cast<const TJPEGImage*>(picture);
    const bool complete = jpeg && jpeg->IsDecoded();
    if (picture && (needed > decodeScale_ || (!complete && needed != decodeScale_))) {
        decodeScale_ = needed;
        picture->SetDecodeScale(needed);
    }
    showPictureInViews(false);
    const QSize box = boxSize();
    TScrollBox& area = *window_.area;
    const qreal scale = area.devicePixelRatioF();
    if (qCeil(box.width() / scale) != area.width())
        area.SetWidth(box.width());
    if (qCeil(box.height() / scale) != area.height())
        area.SetHeight(box.height());
    place();
    emit DrawingChanged();
}

// The picture area's place: at actual size where it always was; fitted or zoomed,
// in the middle of the room under the toolbar on each side where it is smaller.
void ViewModes::place()
{
    if (placing_)
        return;
    QScopedValueRollback<bool> guard(placing_, true);
    TScrollBox& area = *window_.area;
    QPoint at = home_;
    if (pictureShown_ && inWindow_.view != WindowView::ActualSize) {
        const QSize box = area.size();
        const QSize room = window_.client->VisibleSizeFor(QSize(home_.x() + box.width(), home_.y() + box.height()))
                         - QSize(home_.x(), home_.y());
        if (box.width() < room.width())
            at.rx() += (room.width() - box.width()) / 2;
        if (box.height() < room.height())
            at.ry() += (room.height() - box.height()) / 2;
    }
    area.MoveTo(at);
    updatePointer();
}

bool ViewModes::CanPan() const
{
    if (!pictureShown_)
        return false;
    const TFormClient& client = *window_.client;
    QWidget* viewport = client.viewport();
    const QRect picture(window_.image->mapTo(viewport, QPoint(0, 0)), window_.image->size());
    const bool scrolls = client.horizontalScrollBar()->maximum() > 0 || client.verticalScrollBar()->maximum() > 0;
    return scrolls && !picture.isEmpty() && !viewport->rect().contains(picture);
}

void ViewModes::updatePointer()
{
    TImage& image = *window_.image;
    if (dragFrom_)
        image.setCursor(Qt::ClosedHandCursor);
    else if (CanPan())
        image.setCursor(Qt::OpenHandCursor);
    else
        image.unsetCursor();
}

bool ViewModes::eventFilter(QObject* watched, QEvent* event)
{
    // Compared, never called: the window's parts may be going already.
    if (watched == viewport_ && event->type() == QEvent::Wheel) {
        auto* wheel = static_cast<QWheelEvent*>(event);
        if (!(wheel->modifiers() & Qt::ControlModifier))
            return false;
        const QPoint angle = wheel->angleDelta();
        wheelRest_ += angle.y() != 0 ? angle.y() : angle.x();
        const int steps = wheelRest_ / kNotch;
        wheelRest_ -= steps * kNotch;
        if (steps != 0)
            zoomSteps(steps, wheel->position().toPoint());
        return true;
    }
    if (watched == window_.image)
        return pan(event);
    return false;
}

// The left button drags a picture larger than its room; the scroll bars follow.
bool ViewModes::pan(QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton || !CanPan())
            return false;
        dragFrom_ = mouse->globalPosition().toPoint();
        updatePointer();
        return true;
    }
    case QEvent::MouseMove: {
        if (!dragFrom_)
            return false;
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (!(mouse->buttons() & Qt::LeftButton)) {  // its release went elsewhere
            dragFrom_.reset();
            updatePointer();
            return false;
        }
        const QPoint now = mouse->globalPosition().toPoint();
        const QPoint moved = now - *dragFrom_;
        dragFrom_ = now;
        QScrollBar* across = window_.client->horizontalScrollBar();
        QScrollBar* down = window_.client->verticalScrollBar();
        across->setValue(across->value() - moved.x());
        down->setValue(down->value() - moved.y());
        return true;
    }
    case QEvent::MouseButtonRelease: {
        if (static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton || !dragFrom_)
            return false;
        dragFrom_.reset();
        updatePointer();
        return true;
    }
    default:
        return false;
    }
}
