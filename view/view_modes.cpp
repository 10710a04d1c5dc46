#include "view/view_modes.h"

#include "view/full_screen_view.h"
#include "view/picture_context_menu.h"
#include "platform/controls/form_client.h"
#include "platform/controls/t_image.h"
#include "platform/controls/t_scroll_box.h"
#include "platform/dialog/fitted_picture_view.h"
#include "platform/decoding/jpeg_scale.h"
#include "platform/picture/jpeg_image.h"
#include "platform/picture/orientation.h"

#include <QScopedValueRollback>
#include <QScreen>
#include <QtMath>

namespace {

QSize ScreenPixels(QSize size, qreal scale)
{
    return QSize(qFloor(size.width() * scale), qFloor(size.height() * scale));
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
      painter_(*window.image),
      fullScreenView_(new TFullScreenView(window.window)),
      menu_(new PictureContextMenu(*this, window.window))
{
    menu_->AttachTo(window.area);
    menu_->AttachTo(window.image);
    menu_->AttachTo(fullScreenView_);
    connect(fullScreenView_, &TFullScreenView::Closed, this, [this] { SetFullScreen(false); });
    // A decoding that has ended gets its smooth picture made.
    connect(window.image, &TImage::PixelsChanged, this, [this] {
        painter_.Prepare();
        if (fullScreen_) {
            fullScreenView_->Prepare();
            fullScreenView_->update();
        }
    });
    // The fitted picture follows the window's size (and its scroll bars coming and going).
    connect(window.client, &TFormClient::CanvasResized, this, [this] {
        if (view_ == WindowView::FitToWindow)
            layOut();
    });
}

ViewModes::~ViewModes() = default;

void ViewModes::SetView(WindowView view)
{
    if (view == view_)
        return;
    view_ = view;
    layOut();
    emit Changed();
}

void ViewModes::SetFullScreen(bool on)
{
    if (on == fullScreen_)
        return;
    fullScreen_ = on;
    if (on) {
        fullScreenView_->showFullScreen();
        fullScreenView_->raise();
        fullScreenView_->activateWindow();
    } else {
        fullScreenView_->hide();
        window_.window->activateWindow();
    }
    layOut();
    emit Changed();
}

void ViewModes::SetTurnAsCamera(bool on)
{
    if (on == turnAsCamera_)
        return;
    turnAsCamera_ = on;
    layOut();
    emit Changed();
}

int ViewModes::ShownOrientation() const
{
    return turnAsCamera_ ? orientation_ : 1;
}

QSize ViewModes::ShownSize() const
{
    return OrientedSize(header_, ShownOrientation());
}

// The picture area fitted to the client area under the toolbar, in screen pixels.
QSize ViewModes::fittedBox(QSize shown) const
{
    const qreal scale = window_.window->devicePixelRatioF();
    const TScrollBox& area = *window_.area;
    const QSize client = window_.client->viewport()->size() - QSize(area.x(), area.y());
    return FittedBoxSize(shown, ScreenPixels(client, scale), qCeil(2 * area.frameWidth() * scale));
}

// The size Image1 draws a picture of `shown` size at, in screen pixels.
QSize ViewModes::drawnSize(QSize shown) const
{
    if (view_ == WindowView::ActualSize)
        return shown;
    const int edges = qCeil(2 * window_.area->frameWidth() * window_.window->devicePixelRatioF());
    return fittedBox(shown) - QSize(edges, edges);
}

// The picture area's size for the shown picture in the window's view.
QSize ViewModes::boxSize() const
{
    return view_ == WindowView::ActualSize ? ShownSize() : fittedBox(ShownSize());
}

int ViewModes::DecodeScaleFor(QSize header, int orientation) const
{
    const int turn = turnAsCamera_ ? orientation : 1;
    const QSize shown = OrientedSize(header, turn);
    const QSize screen = ScreenPixels(window_.window->screen()->size(), window_.window->devicePixelRatioF());
    const QSize drawn = fullScreen_ ? ::FittedSize(shown, screen) : drawnSize(shown);
    return JpegScaleNumerator(header, OrientedSize(drawn, turn));
}

QSize ViewModes::PictureShown(QSize header, int orientation)
{
    pictureShown_ = true;
    header_ = header;
    orientation_ = orientation;
    decodeScale_ = DecodeScaleFor(header, orientation);
    showPictureInViews();
    return boxSize();
}

void ViewModes::showPictureInViews()
{
    const bool plain = view_ == WindowView::ActualSize && ShownOrientation() == 1;
    painter_.Set(!plain, drawnSize(ShownSize()), ShownOrientation());
    fullScreenView_->SetPicture(window_.image->Picture().Graphic(), ShownSize(), ShownOrientation());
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

// After a change of view: the picture area's size, what the views draw, and a
// finer decoding where the picture now shows larger than it was decoded.
void ViewModes::layOut()
{
    if (!pictureShown_ || layingOut_)
        return;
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
    showPictureInViews();
    const QSize box = boxSize();
    TScrollBox& area = *window_.area;
    const qreal scale = area.devicePixelRatioF();
    if (qCeil(box.width() / scale) != area.width())
        area.SetWidth(box.width());
    if (qCeil(box.height() / scale) != area.height())
        area.SetHeight(box.height());
}
