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

#include <QScopedValueRollback>

ViewModes::ViewModes(const PictureWindow& window)
    : QObject(window.window),
      window_(window),
      room_(window),
      painter_(*window.image),
      fullScreenView_(new TFullScreenView(window.window)),
      menu_(new PictureContextMenu(*this, window.window)),
      windowIndicator_(new ZoomIndicator(window.client->viewport(), QStringLiteral("ZoomIndicator"))),
      fullScreenIndicator_(new ZoomIndicator(fullScreenView_, QStringLiteral("FullScreenZoomIndicator"))),
      pointer_(window, room_, [this] { return windowGeometry(); },
               [this](int angle, QPoint at) {
                   if (const int steps = inWindow_.WheelNotches(angle))
                       zoomSteps(steps, at);
               })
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
    // A decoding that has ended gets its smooth picture made; the full screen
    // draws the rows as they come.
    const auto follow = [this] {
        painter_.Prepare();
        if (fullScreen_) {
            fullScreenView_->Prepare();
            fullScreenView_->update();
        }
    };
    using State = PictureDocument::State;
    const auto ended = [follow](State from, State to) {
        if (PictureDocument::EndsDecoding(from, to))
            follow();
    };
    pictureNews_ = window.image->Picture().Observe({ended, [follow](const QRect&) { follow(); }});
    // The fitted picture follows the window's size (and its scroll bars coming and
    // going); a picture smaller than the room it has stays in its middle.
    connect(window.client, &TFormClient::CanvasResized, this, [this] {
        if (inWindow_.View() == WindowView::FitToWindow)
            layOut();
        else
            place();
    });
    connect(window.area, &TScrollBox::Resized, this, &ViewModes::place);
}

ViewModes::~ViewModes() = default;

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
        fullScreenView_->ShowView(view);
        layOut();
    } else {
        inWindow_.SetView(view);
        layOut();
        // Actual size shows the picture from its top-left corner, as at its opening.
        if (view == WindowView::ActualSize)
            room_.ScrollTo(QPoint(0, 0));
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
        fullScreenView_->SetGeometry(geometry);
        layOut();
        return;
    }
    inWindow_ = geometry;
    layOut();
    room_.ScrollAsPlaced(geometry);
    pointer_.Update();
}

void ViewModes::SetFullScreen(bool on)
{
    if (on == fullScreen_)
        return;
    fullScreen_ = on;
    if (on) {
        inFullScreen_ = WindowView::FitToWindow;
        fullScreenView_->ShowView(WindowView::FitToWindow);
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
    if (indicate && pictureShown_) {
        const QString text = ZoomText(ZoomFactor());
        if (fullScreen_)
            fullScreenIndicator_->ShowOver(text, fullScreenView_->rect());
        else
            windowIndicator_->ShowOver(text, room_.ShownArea());
    }
    emit Changed();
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

ViewGeometry ViewModes::windowGeometry() const
{
    ViewGeometry geometry = inWindow_;
    geometry.SetPicture(ShownSize());
    return room_.Geometry(geometry);
}

ViewGeometry ViewModes::shownGeometry() const
{
    return fullScreen_ ? fullScreenView_->Geometry() : windowGeometry();
}

// `at` (the client's viewport's or the full screen's coordinates) in the shown
// geometry's room.
std::optional<QPointF> ViewModes::roomPoint(std::optional<QPoint> at) const
{
    if (fullScreen_)
        return at ? std::optional<QPointF>(*at) : std::nullopt;
    return room_.RoomPoint(at);
}

int ViewModes::TurnFor(int orientation) const
{
    return turnAsCamera_ ? orientation : 1;
}

// The geometry of the view the user looks at with a picture of the header's size
// and orientation in it.
ViewGeometry ViewModes::geometryFor(QSize header, int orientation) const
{
    ViewGeometry geometry = fullScreen_ ? fullScreenView_->OnScreen() : windowGeometry();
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
    const TJPEGImage* jpeg = window_.image->Picture().Jpeg();
    // A picture waiting for a finer decoding shows its coarser self enlarged, in
    // every view.
    const bool standIn = jpeg && !jpeg->StandIn().isNull();
    const bool plain = inWindow_.View() == WindowView::ActualSize && ShownOrientation() == 1 && !standIn;
    const ViewGeometry geometry = windowGeometry();
    painter_.Set(!plain, geometry.DrawnSize(), ShownOrientation(), EnlargedAt(geometry.Factor()));
    fullScreenView_->SetPicture(window_.image->Picture(), ShownSize(), ShownOrientation(), newPicture);
}

bool ViewModes::IsSettled()
{
    const TJPEGImage* jpeg = window_.image->Picture().Jpeg();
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
    const bool complete = window_.image->Picture().Jpeg() && window_.image->Picture().IsDecoded();
    if (picture && (needed > decodeScale_ || (!complete && needed != decodeScale_))) {
        decodeScale_ = needed;
        picture->SetDecodeScale(needed);
    }
    showPictureInViews(false);
    // Never past the room for a moment, where scroll bars would come and go and
    // repaint the whole window: a growing area goes to its new place first.
    const ViewGeometry geometry = windowGeometry();
    if (room_.AreaGrowsTo(geometry))
        place();
    room_.SizeArea(geometry);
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
    const bool centred = pictureShown_ && inWindow_.View() != WindowView::ActualSize;
    room_.MoveArea(centred ? windowGeometry().BoxOffset() : QPoint(0, 0));
    pointer_.Update();
}

bool ViewModes::CanPan() const
{
    return pictureShown_ && windowGeometry().CanPan();
}
