#pragma once
// The keys of the commands on the shown picture's file, for the window's key
// table and for the context menu, which shows them.
#include <QKeySequence>

inline const QKeySequence kCopyPictureKey{Qt::CTRL | Qt::Key_C};
inline const QKeySequence kCopyPathKey{Qt::CTRL | Qt::SHIFT | Qt::Key_C};
inline const QKeySequence kTrashKey{Qt::Key_Delete};
inline const QKeySequence kPutBackKey{Qt::CTRL | Qt::Key_Z};
