/*
 * Gives the main window and the full-screen view a set of shortcuts each, whose handlers all call
 * the one ViewModes, so a key acts on the same state whichever window takes it.
 */
#include "view/view_mode_keys.h"

#include "view/full_screen_view.h"
#include "view/view_modes.h"

#include <QShortcut>

namespace {

template <class Command>
void Bind(QWidget& owner, const char* name, const QKeySequence& key, Command command)
{
    auto* shortcut = new QShortcut(key, &owner);
    shortcut->setObjectName(QString::fromLatin1(name));
    // Works wherever the focus is in the owner's active window, so F11 can enter full screen from
    // one window and leave it from the other.
    shortcut->setContext(Qt::WindowShortcut);
    QObject::connect(shortcut, &QShortcut::activated, &owner, command);
}

}  // namespace

void InstallViewModeKeys(QWidget& window, ViewModes& views)
{
    // The handlers keep a reference to `views`, which must live as long as they can fire.
    QWidget& fullScreen = *views.FullScreenView();
    // The same in both windows: each acts on the view the user looks at.
    for (QWidget* owner : {&window, &fullScreen}) {
        Bind(*owner, "ActualSizeKey", kActualSizeKey, [&views] { views.SetView(WindowView::ActualSize); });
        Bind(*owner, "FitToWindowKey", kFitToWindowKey, [&views] { views.SetView(WindowView::FitToWindow); });
        Bind(*owner, "TurnKey", kTurnKey, [&views] { views.SetTurnAsCamera(!views.TurnsAsCamera()); });
    }
    Bind(window, "FullScreenKey", kFullScreenKey, [&views] { views.SetFullScreen(true); });
    Bind(fullScreen, "FullScreenKey", kFullScreenKey, [&views] { views.SetFullScreen(false); });
    Bind(fullScreen, "LeaveFullScreenKey", kLeaveFullScreenKey, [&views] { views.SetFullScreen(false); });
}
