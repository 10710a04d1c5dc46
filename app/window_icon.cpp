#include "app/window_icon.h"

#include "app/error_report.h"
#include "platform/controls/artwork.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace {

void GiveApplicationIcon()
{
    QApplication::setWindowIcon(ApplicationIcon());
}

// Qt paints an exposed window within the expose's handling: a call queued from
// there runs once the frame has gone to the screen.
class FirstExposure : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Expose && static_cast<QWindow*>(watched)->isExposed() && !given_) {
            given_ = true;
            // An icon that cannot be made leaves the window manager's own.
            QTimer::singleShot(0, qApp, [] { FailureOf(GiveApplicationIcon); });
            deleteLater();
        }
        return false;
    }

private:
    bool given_ = false;
};

}  // namespace

void GiveApplicationIconAfterFirstFrame(QWidget& window)
{
    QWindow* handle = window.windowHandle();
    if (!handle) {
        GiveApplicationIcon();
        return;
    }
    handle->installEventFilter(new FirstExposure(handle));
}
