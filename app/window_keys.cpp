#include "app/window_keys.h"

#include "app/error_report.h"
#include "app/main_window.h"
#include "app/picture_copy.h"
#include "app/picture_trash.h"
#include "view/picture_command_keys.h"
#include "view/picture_information.h"
#include "view/view_modes.h"
#include "browse/step_to_end.h"
#include "platform/controls/t_edit.h"
#include "platform/controls/t_spin_edit.h"
#include "platform/controls/t_timer.h"
#include "platform/controls/t_scroll_box.h"
#include "platform/controls/t_image.h"
#include "platform/controls/t_xp_button.h"

#include <QKeyEvent>
#include <QLineEdit>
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
        {"OpenKey", {QKeySequence(Qt::CTRL | Qt::Key_O)}, [](TfrmMain& w) { w.ToolButton1Click(); }, true},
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
        // "+" takes Shift on most keyboards, "=" shares its key; the keypad's count too.
        // With Ctrl they zoom in the delay box too, which takes + and - as signs.
        {"ZoomInKey",
         {QKeySequence(Qt::Key_Plus), QKeySequence(Qt::SHIFT | Qt::Key_Plus), QKeySequence(Qt::Key_Equal),
          QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Plus),
          QKeySequence(Qt::CTRL | Qt::Key_Equal)},
         [](TfrmMain& w) { w.Views->ZoomIn(); }, true},
        {"ZoomOutKey", {QKeySequence(Qt::Key_Minus), QKeySequence(Qt::CTRL | Qt::Key_Minus)},
         [](TfrmMain& w) { w.Views->ZoomOut(); }, true},
        {"CopyPictureKey", {kCopyPictureKey}, [](TfrmMain& w) { w.Copy->CopyPicture(); }, true},
        {"CopyPathKey", {kCopyPathKey}, [](TfrmMain& w) { w.Copy->CopyPath(); }, true},
        {"TrashKey", {kTrashKey}, [](TfrmMain& w) { w.Trash().TrashShownPicture(); }, true},
        {"PutBackKey", {kPutBackKey}, [](TfrmMain& w) { w.Trash().PutBackLast(); }, true},
        {"InformationKey", {kInformationKey}, [](TfrmMain& w) { w.Information->Toggle(); }, true},
        // The view modes' other keys (F11, Ctrl+0, Ctrl+F, Ctrl+R; Escape in full
        // screen) live in view/view_mode_keys: no box takes them.
    };
    return keys;
}

bool IsWindowKey(const QKeyEvent& event)
{
    const QKeySequence pressed(QKeyCombination(event.modifiers() & ~Qt::KeypadModifier, Qt::Key(event.key())));
    return std::any_of(WindowKeys().begin(), WindowKeys().end(),
                       [&](const WindowKey& key) { return key.keys.contains(pressed); });
}

// When a focused control keeps one of its keys rather than let the window have it.
enum class Keeps { Always, WhileEdited };

// Claims a control's own keys before the window's keys see them, and hands every
// other window key to the window, whatever the control would make of it. For a
// box kept WhileEdited, it also follows whether the user is editing the box.
class OwnKeys : public QObject {
public:
    // `typed` are characters the box takes whenever it has the focus; typing one
    // starts an edit.
    OwnKeys(QWidget* control, Keeps keeps, std::initializer_list<Qt::Key> keys,
            std::initializer_list<Qt::Key> typed = {}, QList<QKeySequence> chords = {})
        : QObject(control), keeps_(keeps), keys_(keys), typed_(typed), chords_(std::move(chords))
    {
        control->installEventFilter(this);
        if (auto* box = qobject_cast<QLineEdit*>(control))
            connect(box, &QLineEdit::textEdited, this, [this] { editing_ = true; });
    }

    void EndEditing() { editing_ = false; }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            editing_ = true;
            return false;
        case QEvent::FocusOut: {
            // Another window in front, or the box's own context menu, leaves the
            // box being edited.
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
                editing_ = false;
            return false;
        }
        case QEvent::KeyPress: {
            auto* key = static_cast<QKeyEvent*>(event);
            if (endsEditing(*key))
                editing_ = false;
            else if (!key->text().isEmpty() && key->text().front().isPrint())
                editing_ = true;
            return false;
        }
        case QEvent::ShortcutOverride:
            return claim(*static_cast<QKeyEvent*>(event));
        default:
            return false;
        }
    }

private:
    static bool endsEditing(const QKeyEvent& key)
    {
        return key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter || key.key() == Qt::Key_Escape;
    }

    bool claim(QKeyEvent& key)
    {
        // A window key such as Escape never reaches the box as a key press.
        if (endsEditing(key))
            editing_ = false;
        // Shift makes no other key of a kept one ("+" is Shift+"=" on most keyboards).
        const bool plain = (key.modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier)) == Qt::NoModifier;
        const bool kept = keeps_ == Keeps::Always || editing_;
        const auto listed = [&key](const std::vector<Qt::Key>& keys) {
            return std::find(keys.begin(), keys.end(), key.key()) != keys.end();
        };
        const QKeySequence pressed(QKeyCombination(key.modifiers() & ~Qt::KeypadModifier, Qt::Key(key.key())));
        if ((plain && ((kept && listed(keys_)) || listed(typed_))) || (kept && chords_.contains(pressed))) {
            key.accept();
            return true;
        }
        if (IsWindowKey(key)) {
            key.ignore();
            return true;
        }
        return false;
    }

    Keeps keeps_;
    std::vector<Qt::Key> keys_;
    std::vector<Qt::Key> typed_;
    QList<QKeySequence> chords_;
    bool editing_ = false;
};

// A click on the picture area ends the editing of the boxes; the focus stays.
class EndEditingOnClick : public QObject {
public:
    EndEditingOnClick(QWidget* area, std::vector<OwnKeys*> boxes) : QObject(area), boxes_(std::move(boxes))
    {
        area->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonPress)
            for (OwnKeys* box : boxes_)
                box->EndEditing();
        return false;
    }

private:
    std::vector<OwnKeys*> boxes_;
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
    // The keys that each control keeps from the window.
    new OwnKeys(window.xpButton1, Keeps::Always, {Qt::Key_Space, Qt::Key_Return, Qt::Key_Enter});
    // The delay box takes signs as the user types them; there "=", Ctrl with + or -
    // and Ctrl+wheel zoom.
    // A box being edited keeps its own copy, undo and Delete too.
    const QList<QKeySequence> editing{QKeySequence(Qt::CTRL | Qt::Key_C), QKeySequence(Qt::CTRL | Qt::Key_Z)};
    auto* delay = new OwnKeys(window.SpinEdit1, Keeps::WhileEdited,
                              {Qt::Key_Left, Qt::Key_Right, Qt::Key_Home, Qt::Key_End, Qt::Key_Backspace,
                               Qt::Key_Space, Qt::Key_Delete},
                              {Qt::Key_Plus, Qt::Key_Minus}, editing);
    auto* counter = new OwnKeys(window.Edit2, Keeps::WhileEdited,
                                {Qt::Key_Left, Qt::Key_Right, Qt::Key_Home, Qt::Key_End, Qt::Key_Delete}, {},
                                editing);
    for (QWidget* area : {static_cast<QWidget*>(window.ScrollBox1), static_cast<QWidget*>(window.Image1)})
        new EndEditingOnClick(area, {delay, counter});
}
