/*
 * Moves a dialog over its owner's window whenever the dialog is shown. ShowOver attaches an event
 * filter that waits for the Show event, centres the dialog's frame on the owner's window and then
 * pushes it back inside the screen's available area. The filter is the dialog's child and is
 * deleted with it.
 */
#include "platform/controls/shown_over.h"

#include <QEvent>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace {

// Placed when the dialog is shown, before it is mapped: only then is its size
// for its contents known.
class PlaceOverOwner : public QObject {
public:
    PlaceOverOwner(QWidget& dialog, const QWidget& owner) : QObject(&dialog), dialog_(dialog), owner_(owner)
    {
        dialog.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == &dialog_ && event->type() == QEvent::Show)
            place();
        return false;
    }

private:
    void place()
    {
        const QWidget& window = *owner_.window();
        QRect placed(QPoint(0, 0), dialog_.frameGeometry().size());
        placed.moveCenter(window.frameGeometry().center());
        if (const QScreen* screen = window.screen()) {
            const QRect room = screen->availableGeometry();
            // The left edge is held last, so a dialog wider than the room keeps its left side in
            // view. With a room from 0 to 1919, a 400-wide dialog due to start at 1700 starts at
            // 1520.
            placed.moveLeft(std::max(room.left(), std::min(placed.left(), room.right() + 1 - placed.width())));
            placed.moveTop(std::max(room.top(), std::min(placed.top(), room.bottom() + 1 - placed.height())));
        }
        dialog_.move(placed.topLeft());
    }

    QWidget& dialog_;
    const QWidget& owner_;
};

}  // namespace

void ShowOver(QWidget& dialog, const QWidget& owner)
{
    new PlaceOverOwner(dialog, owner);
}
