/*
 * Turns a command into the call that carries it out, so that keys and menu entries share one
 * place. Each case forwards to the window or to one of its helpers and returns, so nothing here
 * keeps state of its own. The switch has no default: a value without a case runs off the end and
 * does nothing.
 */
#include "app/window_commands.h"

#include "app/main_window.h"
#include "app/picture_copy.h"
#include "app/picture_trash.h"
#include "browse/step_to_end.h"
#include "platform/controls/t_timer.h"
#include "view/command_table.h"
#include "view/picture_context_menu.h"
#include "view/picture_information.h"
#include "view/view_modes.h"

void RunCommand(TfrmMain& window, Command command)
{
    // Dereferenced for each command, even those that never use it, so the view modes must exist
    // before any command runs.
    ViewModes& views = *window.Views;
    switch (command) {
    case Command::Open: window.ToolButton1Click(); return;
    case Command::Next: window.ToolButton25Click(); return;
    case Command::Previous: window.ToolButton27Click(); return;
    case Command::First: ShowFirstPicture(window); return;
    case Command::Last: ShowLastPicture(window); return;
    case Command::Slideshow: window.xpButton1Click(); return;
    case Command::StopSlideshow:
        // Slideshow calls this same click handler, so here it is called only while the timer runs;
        // with the timer off the command does nothing.
        if (window.Timer1->Enabled())
            window.xpButton1Click();
        return;
    case Command::Exit: window.ToolButton5Click(); return;
    case Command::ZoomIn: views.ZoomIn(); return;
    case Command::ZoomOut: views.ZoomOut(); return;
    case Command::ActualSize: views.SetView(WindowView::ActualSize); return;
    case Command::FitToWindow: views.SetView(WindowView::FitToWindow); return;
    case Command::FullScreen: views.SetFullScreen(true); return;
    case Command::LeaveFullScreen: views.SetFullScreen(false); return;
    // Flips the present setting, unlike the full-screen pair above, which sets a fixed state and
    // can be repeated.
    case Command::TurnAsCamera: views.SetTurnAsCamera(!views.TurnsAsCamera()); return;
    // The colour switch lives in its menu entry, which managed_colours follows.
    case Command::ManagedColours: views.ContextMenu()->ManagedColours->toggle(); return;
    case Command::Information: window.Information->Toggle(); return;
    case Command::CopyPicture: window.Copy->CopyPicture(); return;
    case Command::CopyPath: window.Copy->CopyPath(); return;
    case Command::MoveToTrash: window.Trash().TrashShownPicture(); return;
    case Command::PutBack: window.Trash().PutBackLast(); return;
    }
}
