#include "app/window_keys.h"

#include "app/error_report.h"
#include "app/main_window.h"
#include "browse/step_to_end.h"
#include "platform/controls/t_edit.h"
#include "platform/controls/t_spin_edit.h"
#include "platform/controls/t_timer.h"
#include "platform/controls/t_xp_button.h"

#include <QKeyEvent>
#include <QShortcut>

#include <algorithm>
#include <initializer_list>
#include <vector>

namespace {

struct WindowKey {
    const char* name;  // the shortcut's object name
    QList<QKeySequence> keys;
    void (*command)(TfrmMain&);
    bool browsing = false;  // also acts in the full-screen view
};

const std::vector<WindowKey>& WindowKeys()
{
    static const std::vector<WindowKey> keys{
        {"OpenKey", {QKeySequence(Qt::CTRL | Qt::Key_O)}, [](TfrmMain& w) { w.ToolButton1Click(); }},
        {"NextKey",
         {QKeySequence(Qt::Key_Right), QKeySequence(Qt::Key_Space), QKeySequence(Qt::Key_PageDown),
          QKeySequence(Qt::ALT | Qt::Key_Right)},
         [](TfrmMain& w) { w.ToolButton25Click(); }, true},
        {"PreviousKey",
         {QKeySequence(Qt::Key_Left), QKeySequence(Qt::Key_Backspace), QKeySequence(Qt::Key_PageUp),
          QKeySequence(Qt::ALT | Qt::Key_Left)},
         [](TfrmMain& w) { w.ToolButton27Click(); }, true},
        {"FirstKey", {QKeySequence(Qt::Key_Home), QKeySequence(Qt::ALT | Qt::Key_Home)},
         [](TfrmMain& w) { ShowFirstPicture(w); }, true},
        {"LastKey", {QKeySequence(Qt::Key_End), QKeySequence(Qt::ALT | Qt::Key_End)},
         [](TfrmMain& w) { ShowLastPicture(w); }, true},
        {"SlideshowKey", {QKeySequence(Qt::Key_F5)}, [](TfrmMain& w) { w.xpButton1Click(); }, true},
        {"StopSlideshowKey", {QKeySequence(Qt::Key_Escape)},
         [](TfrmMain& w) {
             if (w.Timer1->Enabled())
                 w.xpButton1Click();
         }},
        {"ExitKey", {QKeySequence(Qt::CTRL | Qt::Key_Q)}, [](TfrmMain& w) { w.ToolButton5Click(); }, true},
        // The view modes' keys (F11, Ctrl+0, Ctrl+F; Escape in full screen) live in
        // app/view_mode_keys.
    };
    return keys;
}

bool IsWindowKey(const QKeyEvent& event)
{
    const QKeySequence pressed(QKeyCombination(event.modifiers() & ~Qt::KeypadModifier, Qt::Key(event.key())));
    return std::any_of(WindowKeys().begin(), WindowKeys().end(),
                       [&](const WindowKey& key) { return key.keys.contains(pressed); });
}

// Claims a control's own keys before the window's keys see them, and hands
// every other window key to the window, whatever the control would make of it.
class OwnKeys : public QObject {
public:
    OwnKeys(QWidget* control, std::initializer_list<Qt::Key> keys) : QObject(control), keys_(keys)
    {
        control->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != QEvent::ShortcutOverride)
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        const bool plain = (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
        if (plain && std::find(keys_.begin(), keys_.end(), key->key()) != keys_.end()) {
            key->accept();
            return true;
        }
        if (IsWindowKey(*key)) {
            key->ignore();
            return true;
        }
        return false;
    }

private:
    std::vector<Qt::Key> keys_;
};

// The key's shortcut in `owner`'s window, acting on the main window.
void Bind(QWidget& owner, const WindowKey& key, TfrmMain& window)
{
    auto* shortcut = new QShortcut(&owner);
    shortcut->setObjectName(QString::fromLatin1(key.name));
    shortcut->setKeys(key.keys);
    shortcut->setContext(Qt::WindowShortcut);
    QObject::connect(shortcut, &QShortcut::activated, &window,
                     Guarded([&window, command = key.command] { command(window); }));
}

}  // namespace

void InstallBrowsingKeys(QWidget& view, TfrmMain& window)
{
    for (const WindowKey& key : WindowKeys())
        if (key.browsing)
            Bind(view, key, window);
}

void InstallWindowKeys(TfrmMain& window)
{
    for (const WindowKey& key : WindowKeys())
        Bind(window, key, window);
    new OwnKeys(window.SpinEdit1,
                {Qt::Key_Left, Qt::Key_Right, Qt::Key_Home, Qt::Key_End, Qt::Key_Backspace, Qt::Key_Space});
    new OwnKeys(window.Edit2, {Qt::Key_Left, Qt::Key_Right, Qt::Key_Home, Qt::Key_End});
    new OwnKeys(window.xpButton1, {Qt::Key_Space, Qt::Key_Return, Qt::Key_Enter});
}
