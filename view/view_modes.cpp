#include "view/view_modes.h"

#include "view/full_screen_view.h"
#include "view/picture_context_menu.h"
#include "view/zoom_indicator.h"
#include "view/zoom_steps.h"
#include "platform/controls/form_client.h"
#include "platform/controls/t_image.h"
#include "platform/controls/t_scroll_box.h"
#include "platform/picture/jpeg_image.h"
#include "platform/picture/orientation.h"

#include <QMouseEvent>
#include <QScopedValueRollback>
#include <QScreen>
#include <QScrollBar>
#include <QWheelEvent>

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
        if (inWindow_.View() == WindowView::FitToWindow)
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
    if (fullScreen_) {
        inFullScreen_ = view;
        // Full screen shows the actual size as a zoom of 100 %, in its middle.
        ViewGeometry geometry = fullScreenView_->Geometry();
        if (view == WindowView::ActualSize)
            geometry.ZoomTo(1);
        else
            geometry.SetView(view);
        setFullScreenGeometry(geometry);
        layOut();
    } else {
        inWindow_.SetView(view);
        layOut();
        // Actual size shows the picture from its top-left corner, as at its opening.
        if (view == WindowView::ActualSize)
            scrollTo(QPoint(0, 0));
    }
    changed(true);
}

void ViewModes::SetZoom(double factor)
{
    ViewGeometry geometry = shownGeometry();
    geometry.ZoomTo(factor, roomPoint(std::nullopt));
    showZoomed(geometry);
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
    ViewGeometry geometry = shownGeometry();
    const ViewGeometry before = geometry;
    if (!geometry.ZoomSteps(steps, roomPoint(at)))
        return;
    if (geometry.View() != before.View() || geometry.Factor() != before.Factor())
        showZoomed(geometry);
    // At either end the factor shows all the same: the step was heard.
    changed(true);
}

// The view the user looks at shows `geometry`, zoomed.
void ViewModes::showZoomed(const ViewGeometry& geometry)
{
    if (fullScreen_) {
        inFullScreen_ = WindowView::Zoomed;
        setFullScreenGeometry(geometry);
        layOut();
        return;
    }
    inWindow_ = geometry;
    layOut();
    // The pan as the room has it now that the scroll bars follow the new size.
    ViewGeometry placed = geometry;
    placed.SetRoom(visibleRoom());
    scrollTo(placed.Pan());
    updatePointer();
}

void ViewModes::setFullScreenGeometry(const ViewGeometry& geometry)
{
    const bool fitted = geometry.View() == WindowView::FitToWindow;
    fullScreenView_->SetGeometry(geometry, EnlargedAt(fitted ? 1 : geometry.Factor()));
}

void ViewModes::scrollTo(QPoint pan)
{
    window_.client->horizontalScrollBar()->setValue(pan.x());
    window_.client->verticalScrollBar()->setValue(pan.y());
}

void ViewModes::SetFullScreen(bool on)
{
    if (on == fullScreen_)
        return;
    fullScreen_ = on;
    if (on) {
        inFullScreen_ = WindowView::FitToWindow;
        ViewGeometry geometry = fullScreenView_->Geometry();
        geometry.SetView(WindowView::FitToWindow);
        setFullScreenGeometry(geometry);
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
    return shownGeometry().Factor();
}

// The window's geometry as it stands: the shown picture in the room under the
// toolbar, panned as far as the scroll bars are.
ViewGeometry ViewModes::windowGeometry() const
{
    ViewGeometry geometry = inWindow_;
    geometry.SetPicture(ShownSize());
    geometry.SetScale(window_.window->devicePixelRatioF());
    geometry.SetFrame(window_.area->frameWidth());
    // Fitted, the picture needs no scroll bar: it takes the client area without them.
    if (geometry.View() == WindowView::FitToWindow)
        geometry.SetRoom(window_.client->FullSize() - QSize(home_.x(), home_.y()));
    else
        geometry.SetRoom(visibleRoom());
    geometry.SetPan(QPoint(window_.client->horizontalScrollBar()->value(),
                           window_.client->verticalScrollBar()->value()));
    return geometry;
}

// The room under the toolbar that shows beside the scroll bars the picture area needs.
QSize ViewModes::visibleRoom() const
{
    const QSize home(home_.x(), home_.y());
    return window_.client->VisibleSizeFor(home + window_.area->size()) - home;
}

ViewGeometry ViewModes::shownGeometry() const
{
    return fullScreen_ ? fullScreenView_->Geometry() : windowGeometry();
}

// `at` (the client's viewport's or the full screen's coordinates) in the shown
// geometry's room; in the window, the middle of what shows when none.
std::optional<QPointF> ViewModes::roomPoint(std::optional<QPoint> at) const
{
    if (fullScreen_)
        return at ? std::optional<QPointF>(*at) : std::nullopt;
    return QPointF((at ? *at : shownArea().center()) - home_);
}

int ViewModes::TurnFor(int orientation) const
{
    return turnAsCamera_ ? orientation : 1;
}

// The geometry of the view the user looks at with a picture of the header's size
// and orientation in it.
ViewGeometry ViewModes::geometryFor(QSize header, int orientation) const
{
    ViewGeometry geometry = shownGeometry();
    // The full screen's room is its screen's, before it has its size.
    if (fullScreen_) {
        geometry.SetScale(window_.window->devicePixelRatioF());
        geometry.SetRoom(window_.window->screen()->size());
    }
    geometry.SetPicture(OrientedSize(header, TurnFor(orientation)));
    return geometry;
}

QSize ViewModes::DrawnSizeFor(QSize header, int orientation) const
{
    return geometryFor(header, orientation).DrawnSize();
}

int ViewModes::DecodeScaleFor(QSize header, int orientation) const
{
    return geometryFor(header, orientation).DecodeScale();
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
    return windowGeometry().BoxSize();
}

void ViewModes::showPictureInViews(bool newPicture)
{
    TGraphic* picture = window_.image->Picture().Graphic();
    const auto* jpeg = dynamic_cast<const TJPEGImage*>(picture);
    // A picture waiting for a finer decoding shows its coarser self enlarged, in
    // every view.
    const bool standIn = jpeg && !jpeg->StandIn().isNull();
    const bool plain = inWindow_.View() == WindowView::ActualSize && ShownOrientation() == 1 && !standIn;
    const ViewGeometry geometry = windowGeometry();
    painter_.Set(!plain, geometry.DrawnSize(), ShownOrientation(), EnlargedAt(geometry.Factor()));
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
    const ViewGeometry geometry = windowGeometry();
    const QSize box = geometry.BoxSize();
    const QSize extent = geometry.BoxExtent();
    TScrollBox& area = *window_.area;
    if (extent.width() != area.width())
        area.SetWidth(box.width());
    if (extent.height() != area.height())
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
    // At actual size where it always was; fitted or zoomed, in the middle of the
    // room on each side where it is smaller.
    const bool centred = pictureShown_ && inWindow_.View() != WindowView::ActualSize;
    window_.area->MoveTo(home_ + (centred ? windowGeometry().BoxOffset() : QPoint(0, 0)));
    updatePointer();
}

bool ViewModes::CanPan() const
{
    return pictureShown_ && windowGeometry().CanPan();
}

void ViewModes::updatePointer()
{
    drag_.ShowPointer(*window_.image, CanPan());
}

bool ViewModes::eventFilter(QObject* watched, QEvent* event)
{
    // Compared, never called: the window's parts may be going already.
    if (watched == viewport_ && event->type() == QEvent::Wheel) {
        auto* wheel = static_cast<QWheelEvent*>(event);
        if (!(wheel->modifiers() & Qt::ControlModifier))
            return false;
        const QPoint angle = wheel->angleDelta();
        const int steps = inWindow_.WheelNotches(angle.y() != 0 ? angle.y() : angle.x());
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
    case QEvent::MouseButtonPress:
        if (!drag_.Press(*static_cast<QMouseEvent*>(event), CanPan()))
            return false;
        updatePointer();
        return true;
    case QEvent::MouseMove: {
        const bool dragging = drag_.Dragging();
        const std::optional<QPoint> moved = drag_.Move(*static_cast<QMouseEvent*>(event));
        if (!moved) {
            if (dragging)
                updatePointer();
            return false;
        }
        ViewGeometry geometry = windowGeometry();
        geometry.PanBy(*moved);
        scrollTo(geometry.Pan());
        return true;
    }
    case QEvent::MouseButtonRelease:
        if (!drag_.Release(*static_cast<QMouseEvent*>(event)))
            return false;
        updatePointer();
        return true;
    default:
        return false;
    }
}
