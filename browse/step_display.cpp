/*
 * An application-wide event filter notes whether the latest key event is a repeat, before the
 * key's own handler runs and calls Show. Show reads that flag to display at once or to queue one
 * display on a zero timer. Steps arriving before the timer fires only replace the direction and
 * the counter text.
 */
#include "browse/step_display.h"

#include "browse/browse_window.h"
#include "browse/core/browse_rules.h"
#include "browse/core/picture_list.h"
#include "browse/show_picture.h"
#include "platform/controls/t_edit.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QTimer>

StepDisplay::StepDisplay(BrowseWindow& window) : window_(window)
{
    QCoreApplication::instance()->installEventFilter(this);
}

StepDisplay::~StepDisplay()
{
    QCoreApplication::instance()->removeEventFilter(this);
}

bool StepDisplay::eventFilter(QObject*, QEvent* event)
{
    switch (event->type()) {
    case QEvent::ShortcutOverride:
    case QEvent::KeyPress:
        repeating_ = static_cast<QKeyEvent*>(event)->isAutoRepeat();
        break;
    case QEvent::KeyRelease:
        // A release flagged as auto-repeat comes from a key still held down, so it must not end
        // the repeating.
        if (!static_cast<QKeyEvent*>(event)->isAutoRepeat())
            repeating_ = false;
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
        repeating_ = false;
        break;
    default:
        break;
    }
    return false;
}

void StepDisplay::Show(StepDirection onward)
{
    // A single press while a display is pending joins it, so the picture is not shown twice.
    if (!repeating_ && !pending_) {
        ShowCurrentPicture(window_, onward);
        return;
    }
    onward_ = onward;
    window_.CounterBox().setText(QString::fromStdString(CounterText(PictureIndex, PictureFiles->Count())));
    if (pending_)
        return;
    pending_ = true;
    // A zero timer fires once the events queued by now are handled.
    QTimer::singleShot(0, this, [this] { ShowLast(); });
}

void StepDisplay::ShowLast()
{
    pending_ = false;
    if (PictureIndex < 1 || PictureIndex > PictureFiles->Count())
        return;  // an open came in between and showed its own picture
    window_.RunLater([this] { ShowCurrentPicture(window_, onward_); });
}
