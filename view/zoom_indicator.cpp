/*
 * A label that takes no mouse or focus and starts hidden; ShowOver sizes, places and raises it,
 * then starts the single-shot timer that hides it again.
 */
#include "view/zoom_indicator.h"

#include <algorithm>

namespace {

// Between the label and the top of the picture area.
constexpr int kMargin = 8;

}  // namespace

ZoomIndicator::ZoomIndicator(QWidget* parent, const QString& name) : QLabel(parent)
{
    setObjectName(name);
    setAccessibleName(QStringLiteral("Zoom factor"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    setAlignment(Qt::AlignCenter);
    setStyleSheet(QStringLiteral("QLabel { background-color: rgba(0, 0, 0, 170); color: white; "
                                 "border-radius: 4px; padding: 4px 10px; }"));
    QFont bigger = font();
    bigger.setPixelSize(15);
    bigger.setBold(true);
    setFont(bigger);
    hide();
    hide_.setSingleShot(true);
    hide_.setInterval(kShownMs);
    connect(&hide_, &QTimer::timeout, this, &QWidget::hide);
}

void ZoomIndicator::ShowOver(const QString& text, const QRect& over)
{
    setText(text);
    // Sized to the new text first, since the placing below reads size() and height().
    adjustSize();
    QRect place(QPoint(0, 0), size());
    place.moveCenter(over.center());
    // At most 8 down: a 24-high label gets 3 in a 30-high area, and 0 where it is the taller.
    place.moveTop(over.top() + std::min(kMargin, std::max(0, (over.height() - height()) / 2)));
    move(place.topLeft());
    show();
    raise();
    hide_.start();
}
