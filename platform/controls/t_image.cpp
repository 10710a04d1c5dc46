#include "platform/controls/t_image.h"

#include "platform/failures.h"
#include "platform/picture/jpeg_image.h"

#include <QMetaObject>
#include <QPaintEvent>
#include <QPainter>
#include <QWindow>
#include <QtMath>

#include <new>

TImage::TImage(QWidget* parent) : QWidget(parent)
{
    setFocusPolicy(Qt::NoFocus);
    // A window shown but not on the screen yet (or minimised) paints nothing until
    // it is: a thread gets a head start on even a small picture. One not shown is
    // drawn when asked.
    picture_.DecodeInBackground([this] {
        const QWidget* owner = window();
        return !owner->isVisible() || (owner->windowHandle() && owner->windowHandle()->isExposed());
    });
    observed_ = picture_.Observe({[this](State from, State to) { Entered(from, to); },
                                  [this](const QRect& pixels) { UpdatePixels(pixels); }});
}

// A picture's failure is reported once, whichever of its decodings met it.
void TImage::Entered(State from, State to)
{
    if (to == State::Failed && reported_ != picture_.Loads()) {
        reported_ = picture_.Loads();
        ReportLater(picture_.Failure());
    }
    if (PictureDocument::EndsDecoding(from, to))
        DecodingEnded();
}

void TImage::SetView(std::function<bool(QPainter& painter, const QRect& exposed)> draw)
{
    view_ = std::move(draw);
    update();
}

void TImage::paintEvent(QPaintEvent* event)
{
    TGraphic* graphic = picture_.Graphic();
    if (!graphic)
        return;
    FollowPicture();
    bool final = false;
    // Qt is built without exceptions: nothing may leave this handler.
    try {
        final = draw(*graphic, event->rect());
    } catch (const Exception& failure) {
        ReportLater(failure.message());
    } catch (const std::bad_alloc&) {
        ReportLater(EOutOfMemory().message());
    } catch (const std::exception& failure) {
        ReportLater(failure.what());
    }
    if (painted_.Painted(*this, event->region(), final) && !failurePending_)
        emit PictureComplete();
}

// Draws the exposed part through the view, or unscaled; whether the pixels drawn
// are final.
bool TImage::draw(TGraphic& graphic, const QRect& exposedRect)
{
    if (view_) {
        QPainter painter(this);
        return view_(painter, exposedRect);
    }
    // Pictures are drawn in screen pixels, one picture pixel on one screen pixel,
    // also where the window is scaled for a high-density screen.
    const qreal scale = devicePixelRatioF();
    const QRect exposed = exposedRect & rect();
    const QRect visible(QPoint(qFloor(exposed.x() * scale), qFloor(exposed.y() * scale)),
                        QPoint(qCeil((exposed.right() + 1) * scale) - 1, qCeil((exposed.bottom() + 1) * scale) - 1));
    QPainter painter(this);
    painter.setClipRect(exposed);
    painter.scale(1 / scale, 1 / scale);
    graphic.Draw(painter, visible);
    return DrawsFinalPixels();
}

// The unscaled drawing shows a picture's final pixels once its decoding has ended.
bool TImage::DrawsFinalPixels() const
{
    return picture_.IsDecoded();
}

void TImage::FollowPicture()
{
    if (followed_ == picture_.Loads())
        return;
    followed_ = picture_.Loads();
    painted_.Reset();
    failurePending_ = false;
    failureHandled_ = false;
}

bool TImage::ShowsPictureComplete() const
{
    if (!picture_.Graphic())
        return true;
    if (followed_ != picture_.Loads())  // not painted since it was loaded
        return IsOutOfSight(*this);
    if (failurePending_)
        return false;
    return failureHandled_ || painted_.IsWhole(*this);
}

// Screen pixels back to the control's coordinates, rounded outwards.
void TImage::UpdatePixels(const QRect& pixels)
{
    if (view_) {
        update();  // where the pixels show depends on the view
        return;
    }
    const qreal scale = devicePixelRatioF();
    update(QRect(QPoint(qFloor(pixels.x() / scale), qFloor(pixels.y() / scale)),
                 QPoint(qCeil((pixels.right() + 1) / scale), qCeil((pixels.bottom() + 1) / scale))));
}

void TImage::DecodingEnded()
{
    // Views draw a picture only once it has decoded, and the last rows' news may
    // have come before the end's: all that shows is drawn again, final.
    update();
}

void TImage::ReportLater(const std::string& message)
{
    FollowPicture();
    failurePending_ = true;
    // A modal report opened inside paintEvent would paint re-entrantly; one opened
    // while the decodings' news is handed out would hold the rest of it back.
    QMetaObject::invokeMethod(
        this,
        [this, message, load = followed_] {
            if (OnDrawFailure)
                OnDrawFailure(message);
            if (load != picture_.Loads())
                return;  // another picture came while the report was open
            FollowPicture();
            failurePending_ = false;
            failureHandled_ = true;
            emit PictureComplete();
        },
        Qt::QueuedConnection);
}
