/*
 * keyClick returns after the key's handlers have run; a modal box they open spins its own event
 * loop, where the catcher's timer records and closes it.
 */
#include "tests/support/key_press.h"

#include "tests/support/modal_catcher.h"

#include <QApplication>
#include <QtTest>

QStringList PressCatchingReports(QWidget& window, int key, Qt::KeyboardModifiers modifiers)
{
    ModalCatcher catcher;
    QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), modifiers);
    QStringList texts;
    // A caught window that is not a message box adds an empty text.
    for (int i = 0; i < catcher.count(); ++i)
        texts << catcher.at(i).text;
    if (!texts.isEmpty()) {
        window.activateWindow();
        if (!QTest::qWaitForWindowActive(&window))
            QTest::qFail("the window did not become active again", __FILE__, __LINE__);
    }
    return texts;
}
