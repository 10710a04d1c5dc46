/*
 * A repeating timer looks for the active modal widget, which works while a dialog blocks its
 * caller because the dialog's own event loop still runs timers. Each newly seen window is
 * described, added to the list and then closed, and waitForCount spins the event loop until enough
 * have been caught.
 */
#include "tests/support/modal_catcher.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QTest>

namespace {

QString ButtonText(const QAbstractButton* button)
{
    return button ? button->text() : QString();
}

CaughtModal Describe(QWidget* window)
{
    CaughtModal caught;
    caught.objectName = window->objectName();
    caught.className = QString::fromLatin1(window->metaObject()->className());
    caught.title = window->windowTitle();
    if (auto* box = qobject_cast<QMessageBox*>(window)) {
        caught.text = box->text();
        caught.icon = box->icon();
        for (const QAbstractButton* button : box->buttons())
            caught.buttons << button->text();
        caught.defaultButton = ButtonText(box->defaultButton());
        caught.escapeButton = ButtonText(box->escapeButton());
    }
    return caught;
}

}  // namespace

ModalCatcher::ModalCatcher(int pollMilliseconds)
{
    connect(&timer_, &QTimer::timeout, this, &ModalCatcher::poll);
    timer_.start(pollMilliseconds);
}

bool ModalCatcher::waitForCount(int n, int timeoutMilliseconds)
{
    return QTest::qWaitFor([&] { return count() >= n; }, timeoutMilliseconds);
}

void ModalCatcher::poll()
{
    QWidget* window = QApplication::activeModalWidget();
    // A window that is still closing must not be counted twice.
    if (window == current_)
        return;
    // Null is stored as well, so a dialog shown again after a poll that found none is caught anew.
    current_ = window;
    if (!window)
        return;
    // Recorded first, as closing may destroy the window.
    caught_ << Describe(window);
    if (handle)
        handle(window);
    else if (auto* dialog = qobject_cast<QDialog*>(window))
        dialog->accept();
    else
        window->close();
}
