// The open, next and previous commands of the main window, and what browsing
// needs of the window.
#include "app/error_report.h"
#include "app/main_window.h"
#include "browse/core/browse_rules.h"
#include "browse/core/list_follow.h"
#include "browse/core/picture_list.h"
#include "browse/open_picture_file.h"
#include "browse/show_picture.h"
#include "browse/step_display.h"
#include "platform/controls/t_timer.h"
#include "platform/dialog/open_picture_dialog.h"
#include "view/full_screen_view.h"
#include "view/view_modes.h"

// The picked file goes to OpenPictureFile, which gets the window itself and so can change its list
// and index.
void TfrmMain::ToolButton1Click()
{
    // A cancelled dialog changes nothing. In full screen it opens over the full screen.
    QWidget* over = Views->IsFullScreen() ? static_cast<QWidget*>(Views->FullScreenView()) : this;
    if (!OpenPictureDialog1->Execute(over))
        return;
    OpenPictureFile(*this, OpenPictureDialog1->FileName);
}

void TfrmMain::ToolButton25Click()
{
    // The test comes before the increment, so a refused step leaves PictureIndex and the display
    // as they were.
    if (!CanStepNext(PictureIndex, PictureFiles->Count()))
        return;
    ++PictureIndex;
    steps_->Show(StepDirection::Forward);
}

void TfrmMain::ToolButton27Click()
{
    // Nothing here lowers the index, unlike the forward command: StepBack is handed PictureIndex
    // and does both the test and the move.
    if (!StepBack(PictureIndex))
        return;
    steps_->Show(StepDirection::Backward);
}

int TfrmMain::DecodeScaleFor(QSize header, int orientation) const
{
    return Views->DecodeScaleFor(header, orientation);
}

BrowseWindow::DrawnForm TfrmMain::DrawnFormFor(QSize header, int orientation) const
{
    // Size and turn come from the same header and orientation, so the pair describes one drawing.
    return {Views->DrawnSizeFor(header, orientation), Views->TurnFor(orientation)};
}

QSize TfrmMain::PictureShown(QSize header, int orientation)
{
    return Views->PictureShown(header, orientation);
}

QSize TfrmMain::PictureShownAgain(QSize header, int orientation)
{
    return Views->PictureShownAgain(header, orientation);
}

bool TfrmMain::SlideshowRunning() const
{
    // The timer's own state is the answer, so there is no separate flag to keep in step.
    return Timer1->Enabled();
}

void TfrmMain::RunLater(const std::function<void()>& command)
{
    // The command runs before this returns, and a failure in it goes to the error report instead
    // of the caller.
    RunGuarded(command);
}
