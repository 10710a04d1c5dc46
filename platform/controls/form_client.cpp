#include "platform/controls/form_client.h"

#include <QScopedValueRollback>
#include <QScrollBar>
#include <algorithm>

namespace {

// Rounds of laying out the client before it settles; a layout that still changes
// after this many would go on forever.
constexpr int kMostRounds = 8;

}  // namespace

ScrollBarsNeeded NeededScrollBars(QSize range, QSize full, QSize bars)
{
    ScrollBarsNeeded needed;
    needed.horizontal = range.width() > full.width();
    needed.vertical = range.height() > full.height();
    // One bar takes room from the other direction, which may then need its bar too.
    if (needed.horizontal && !needed.vertical)
        needed.vertical = range.height() > full.height() - bars.height();
    if (needed.vertical && !needed.horizontal)
        needed.horizontal = range.width() > full.width() - bars.width();
    return needed;
}

TFormClient::TFormClient(QWidget* parent) : QAbstractScrollArea(parent), canvas_(new QWidget(viewport()))
{
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::NoFocus);
    horizontalScrollBar()->setFocusPolicy(Qt::NoFocus);
    verticalScrollBar()->setFocusPolicy(Qt::NoFocus);
    // The bars are shown exactly where the contents need them (updateScrolling):
    // left to itself, the scroll area keeps a bar whose own room made it needed.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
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

QSize TFormClient::FullSize() const
{
    const QMargins margins = viewportMargins();
    return contentsRect().size().shrunkBy(margins).expandedTo(QSize(0, 0));
}

QSize TFormClient::BarExtents() const
{
    return QSize(verticalScrollBar()->sizeHint().width(), horizontalScrollBar()->sizeHint().height());
}

QSize TFormClient::VisibleSizeFor(QSize range) const
{
    const QSize full = FullSize();
    const QSize bars = BarExtents();
    const ScrollBarsNeeded needed = NeededScrollBars(range, full, bars);
    return (full - QSize(needed.vertical ? bars.width() : 0, needed.horizontal ? bars.height() : 0))
        .expandedTo(QSize(0, 0));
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
    // Showing or hiding a bar resizes the viewport, which comes back here, and so
    // may the canvas's children moving on CanvasResized: once more, after this one.
    if (updating_) {
        again_ = true;
        return;
    }
    QScopedValueRollback<bool> guard(updating_, true);
    for (int round = 0; round < kMostRounds; ++round) {
        again_ = false;
        applyScrolling();
        if (!again_)
            return;
    }
}

void TFormClient::applyScrolling()
{
    const ScrollBarsNeeded needed = NeededScrollBars(range_, FullSize(), BarExtents());
    const auto policy = [](bool on) { return on ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff; };
    if (horizontalScrollBarPolicy() != policy(needed.horizontal))
        setHorizontalScrollBarPolicy(policy(needed.horizontal));
    if (verticalScrollBarPolicy() != policy(needed.vertical))
        setVerticalScrollBarPolicy(policy(needed.vertical));
    const QSize client = VisibleSizeFor(range_);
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
