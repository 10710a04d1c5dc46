#include "platform/controls/t_image.h"

#include "platform/failures.h"

#include <QMetaObject>
#include <QPaintEvent>
#include <QPainter>
#include <QtMath>

#include <new>

TImage::TImage(QWidget* parent) : QWidget(parent)
{
    setFocusPolicy(Qt::NoFocus);
    picture_.DecodeInBackground({[this](const QRect& pixels) { UpdatePixels(pixels); },
                                 [this](const std::string& message) { ReportLater(message); }});
}

void TImage::SetView(std::function<void(QPainter& painter, const QRect& exposed)> draw)
{
    view_ = std::move(draw);
    update();
}

void TImage::paintEvent(QPaintEvent* event)
{
    TGraphic* graphic = picture_.Graphic();
    if (!graphic)
        return;
    if (view_) {
        QPainter painter(this);
        view_(painter, event->rect());
        return;
    }
    // Pictures are drawn in screen pixels, one picture pixel on one screen pixel,
    // also where the window is scaled for a high-density screen.
    const qreal scale = devicePixelRatioF();
    const QRect exposed = event->rect() & rect();
    const QRect visible(QPoint(qFloor(exposed.x() * scale), qFloor(exposed.y() * scale)),
                        QPoint(qCeil((exposed.right() + 1) * scale) - 1, qCeil((exposed.bottom() + 1) * scale) - 1));
    QPainter painter(this);
    painter.setClipRect(exposed);
    painter.scale(1 / scale, 1 / scale);
    // Qt is built without exceptions: nothing may leave this handler.
    try {
        graphic->Draw(painter, visible);
    } catch (const Exception& failure) {
        ReportLater(failure.message());
    } catch (const std::bad_alloc&) {
        ReportLater(EOutOfMemory().message());
    }
}

// Screen pixels back to the control's coordinates, rounded outwards.
void TImage::UpdatePixels(const QRect& pixels)
{
    emit PixelsChanged();
    if (view_) {
        update();  // where the pixels show depends on the view
        return;
    }
    const qreal scale = devicePixelRatioF();
    update(QRect(QPoint(qFloor(pixels.x() / scale), qFloor(pixels.y() / scale)),
                 QPoint(qCeil((pixels.right() + 1) / scale), qCeil((pixels.bottom() + 1) / scale))));
}

void TImage::ReportLater(const std::string& message)
{
    // A modal report opened inside paintEvent would paint re-entrantly; one opened
    // while the decodings' news is handed out would hold the rest of it back.
    QMetaObject::invokeMethod(
        this,
        [this, message] {
            if (OnDrawFailure)
                OnDrawFailure(message);
        },
        Qt::QueuedConnection);
}
