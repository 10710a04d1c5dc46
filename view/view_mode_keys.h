#pragma once
// The view modes' keys: Ctrl+0 actual size, Ctrl+F fit to window, F11 full screen
// and back, Escape out of full screen. None of them is a key the delay's spin box
// takes (digits, signs, editing keys), so they work while it has the focus.
#include <QKeySequence>

class QWidget;
class ViewModes;

inline const QKeySequence kActualSizeKey{Qt::CTRL | Qt::Key_0};
inline const QKeySequence kFitToWindowKey{Qt::CTRL | Qt::Key_F};
inline const QKeySequence kFullScreenKey{Qt::Key_F11};
inline const QKeySequence kLeaveFullScreenKey{Qt::Key_Escape};

// In the main window and in the views' full-screen view.
void InstallViewModeKeys(QWidget& window, ViewModes& views);
