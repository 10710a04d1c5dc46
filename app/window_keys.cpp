#include "app/window_keys.h"

#include "app/error_report.h"
#include "app/main_window.h"
#include "app/window_commands.h"
#include "view/command_keys.h"
#include "view/full_screen_view.h"
#include "view/view_modes.h"
#include "platform/controls/t_edit.h"
#include "platform/controls/t_spin_edit.h"
#include "platform/controls/t_scroll_box.h"
#include "platform/controls/t_image.h"
#include "platform/controls/t_xp_button.h"

#include <QKeyEvent>
#include <QLineEdit>

#include <vector>

namespace {

// Hands every window key to the window, whatever the focused control would make
// of it, but for those the command table has the control keep: `always` names
// the KeptBy bits it keeps whenever it has the focus, `whileEdited` those it keeps
// while the user edits it, which this follows.
class OwnKeys : public QObject {
public:
    OwnKeys(QWidget* control, unsigned always, unsigned whileEdited = KeptBy::None)
        : QObject(control), always_(always), whileEdited_(whileEdited)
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
        const CommandKey* command = FindKey(Where::Window, key.keyCombination());
        if (!command)
            return false;
        const unsigned kept = always_ | (editing_ ? whileEdited_ : KeptBy::None);
        if (command->keptBy & kept)
            key.accept();
        else
            key.ignore();
        return true;
    }

    unsigned always_;
    unsigned whileEdited_;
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

}  // namespace

void InstallWindowKeys(TfrmMain& window)
{
    const auto run = [&window](Command command) { RunGuarded([&window, command] { RunCommand(window, command); }); };
    InstallCommandKeys(window, Where::Window, run);
    InstallCommandKeys(*window.Views->FullScreenView(), Where::FullScreen, run);
    new OwnKeys(window.xpButton1, KeptBy::SlideshowButton);
    auto* delay = new OwnKeys(window.SpinEdit1, KeptBy::DelaySign, KeptBy::EditedDelayBox);
    auto* counter = new OwnKeys(window.Edit2, KeptBy::None, KeptBy::EditedCounterBox);
    for (QWidget* area : {static_cast<QWidget*>(window.ScrollBox1), static_cast<QWidget*>(window.Image1)})
        new EndEditingOnClick(area, {delay, counter});
}
