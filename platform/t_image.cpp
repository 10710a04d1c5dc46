#include "platform/t_image.h"

#include "platform/failures.h"

#include <QMetaObject>
#include <QPaintEvent>
#include <QPainter>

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
    const QRect visible = event->rect() & rect();
    QPainter painter(this);
    painter.setClipRect(visible);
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
