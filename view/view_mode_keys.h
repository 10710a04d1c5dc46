#pragma once
// The view modes' keys: Ctrl+0 actual size, Ctrl+F fit to window, Ctrl+R turn as
// the camera did (on and off), F11 full screen and back, Escape out of full
// screen; in the main window and in full screen alike. None of them is a key the
// delay's spin box takes (digits, signs, editing keys), so they work while it has
// the focus. The zoom keys, +, = and -, are signs the spin box takes while it is
// edited: they are window keys (app/window_keys), which know when it is.
#include <QKeySequence>

class QWidget;
class ViewModes;

inline const QKeySequence kActualSizeKey{Qt::CTRL | Qt::Key_0};
inline const QKeySequence kFitToWindowKey{Qt::CTRL | Qt::Key_F};
inline const QKeySequence kTurnKey{Qt::CTRL | Qt::Key_R};
inline const QKeySequence kFullScreenKey{Qt::Key_F11};
inline const QKeySequence kLeaveFullScreenKey{Qt::Key_Escape};
// As the context menu shows them.
inline const QKeySequence kZoomInKey{Qt::Key_Plus};
inline const QKeySequence kZoomOutKey{Qt::Key_Minus};

// In the main window and in the views' full-screen view.
void InstallViewModeKeys(QWidget& window, ViewModes& views);
