/*
 * Two sources of change, the menu switch and the display's profile, feed one guarded function that
 * sets the shared colour target, passes it to the shown JPEG and tells the preparer.
 * SetColoursManaged only flips the menu entry, so its effect arrives through the same toggled
 * signal.
 */
#include "app/managed_colours.h"

#include "app/display_profile.h"
#include "app/error_report.h"
#include "app/main_window.h"
#include "browse/picture_preparer.h"
#include "platform/controls/t_image.h"
#include "platform/decoding/colour_target.h"
#include "platform/picture/jpeg_image.h"
#include "view/picture_context_menu.h"
#include "view/view_modes.h"

#include <QAction>

namespace {

void FollowColours(TfrmMain& window, const DisplayProfile& display)
{
    SetColourTarget({window.Views->ContextMenu()->ManagedColours->isChecked(), display.Profile()});
    if (TJPEGImage* jpeg = window.Image1->Picture().Jpeg())
        jpeg->SetColourTarget(CurrentColourTarget());
    window.NextPicture().ColoursChanged();
}

}  // namespace

void ManageColours(TfrmMain& window)
{
    auto* display = new DisplayProfile(window);
    const auto follow = Guarded([&window, display] { FollowColours(window, *display); });
    // Queued: the display's news comes from inside Qt's handling of X events.
    QObject::connect(display, &DisplayProfile::Changed, &window, follow, Qt::QueuedConnection);
    QObject::connect(window.Views->ContextMenu()->ManagedColours, &QAction::toggled, &window, follow);
    // The signals tell of later changes only; this call applies the state at start.
    follow();
}

void SetColoursManaged(TfrmMain& window, bool on)
{
    // Setting the state it already has emits no toggled, so nothing is converted again.
    window.Views->ContextMenu()->ManagedColours->setChecked(on);
}
