/*
 * An application-wide event filter turns the mouse's back button into ToolButton27Click and its
 * forward button into ToolButton25Click. It acts in the main window and the full screen view;
 * presses in other top-level windows, such as dialogs, pass through.
 */
#include "app/step_buttons.h"

#include "app/error_report.h"
#include "app/main_window.h"
#include "view/full_screen_view.h"
#include "view/view_modes.h"

#include <QApplication>
#include <QMouseEvent>

namespace {

// Watches the application's presses: the buttons go to whichever widget is
// under the pointer, and most of the window's widgets ignore them.
class StepButtons : public QObject {
public:
    explicit StepButtons(TfrmMain& window) : QObject(&window), window_(window)
    {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Qt also sends a press to the native window object, which is no widget; counting that too
        // would step twice.
        if (event->type() != QEvent::MouseButtonPress || !watched->isWidgetType())
            return false;
        const Qt::MouseButton button = static_cast<QMouseEvent*>(event)->button();
        if (button != Qt::BackButton && button != Qt::ForwardButton)
            return false;
        const QWidget* top = static_cast<QWidget*>(watched)->window();
        if (top != &window_ && top != window_.Views->FullScreenView())
            return false;
        RunGuarded([this, button] {
            if (button == Qt::BackButton)
                window_.ToolButton27Click();
            else
                window_.ToolButton25Click();
        });
        // Ends delivery: an ignored press would otherwise climb to the parent widget and meet this
        // filter again.
        return true;
    }

private:
    TfrmMain& window_;
};

}  // namespace

void InstallStepButtons(TfrmMain& window)
{
    new StepButtons(window);
}
