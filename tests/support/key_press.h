#pragma once
// A key as the user presses it, on the control with the focus, with the texts of
// the message boxes it opened (closed as they appear). After a box, the window
// is made active again, as the desktop would.
#include <QStringList>

class QWidget;

QStringList PressCatchingReports(QWidget& window, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
