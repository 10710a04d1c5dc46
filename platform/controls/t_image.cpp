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
}

void TImage::paintEvent(QPaintEvent* event)
{
    TGraphic* graphic = picture_.Graphic();
    if (!graphic)
        return;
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
        ReportAfterPaint(failure.message());
    } catch (const std::bad_alloc&) {
        ReportAfterPaint(EOutOfMemory().message());
    }
}

void TImage::ReportAfterPaint(const std::string& message)
{
    // A modal report opened inside paintEvent would paint and decode re-entrantly.
    QMetaObject::invokeMethod(
        this,
        [this, message] {
            if (OnDrawFailure)
                OnDrawFailure(message);
        },
        Qt::QueuedConnection);
}
