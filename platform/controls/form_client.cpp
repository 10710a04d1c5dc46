#include "platform/controls/form_client.h"

#include <QScrollBar>
#include <algorithm>

TFormClient::TFormClient(QWidget* parent) : QAbstractScrollArea(parent), canvas_(new QWidget(viewport()))
{
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::NoFocus);
    horizontalScrollBar()->setFocusPolicy(Qt::NoFocus);
    verticalScrollBar()->setFocusPolicy(Qt::NoFocus);
    // The client is the window's face, as the toolbar is, not a text area: a
    // scroll area's viewport would otherwise fill with the Base colour (white).
    viewport()->setBackgroundRole(QPalette::Window);
    canvas_->setBackgroundRole(QPalette::Window);
    canvas_->setAutoFillBackground(true);
}

void TFormClient::SetRange(QSize range)
{
    range_ = range;
    updateScrolling();
}

void TFormClient::resizeEvent(QResizeEvent*)
{
    updateScrolling();
}

void TFormClient::scrollContentsBy(int, int)
{
    canvas_->move(-horizontalScrollBar()->value(), -verticalScrollBar()->value());
}

void TFormClient::updateScrolling()
{
    const QSize client = viewport()->size();
    QScrollBar* horizontal = horizontalScrollBar();
    QScrollBar* vertical = verticalScrollBar();
    horizontal->setPageStep(client.width());
    vertical->setPageStep(client.height());
    horizontal->setSingleStep(std::max(1, client.width() / 8));
    vertical->setSingleStep(std::max(1, client.height() / 8));
    horizontal->setRange(0, std::max(0, range_.width() - client.width()));
    vertical->setRange(0, std::max(0, range_.height() - client.height()));
    const QSize canvas = client.expandedTo(range_);
    canvas_->setGeometry(-horizontal->value(), -vertical->value(), canvas.width(), canvas.height());
    emit CanvasResized(canvas);
}
