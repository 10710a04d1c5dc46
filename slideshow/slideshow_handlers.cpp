// The slideshow: start and stop, the tick, and the delay.
#include "app/main_window.h"
#include "browse/core/browse_rules.h"
#include "browse/core/picture_list.h"
#include "browse/prepare_next.h"
#include "browse/show_picture.h"
#include "platform/controls/message_dialog.h"
#include "platform/controls/t_edit.h"
#include "platform/controls/t_spin_edit.h"
#include "platform/controls/t_timer.h"
#include "platform/controls/t_xp_button.h"
#include "slideshow/slide_delay.h"

void TfrmMain::xpButton1Click()
{
    // The test is on the counter's text, so whatever writes "0/0" there must keep that exact form.
    if (Edit2->text() == QLatin1String("0/0")) {
        ShowErrorMessageDialog(this, QStringLiteral("You must load an image first"));
        return;
    }
    // The timer's own state picks the direction; the caption has to change in the same branch or
    // the button would name the wrong action.
    if (Timer1->Enabled()) {
        Timer1->SetEnabled(false);
        xpButton1->SetCaption(QStringLiteral("Start Slideshow"));
    } else {
        Timer1->SetEnabled(true);
        xpButton1->SetCaption(QStringLiteral("Stop Slideshow"));
    }
    PrepareAgain(*this);
}

void TfrmMain::Timer1Timer()
{
    const int count = PictureFiles->Count();
    // Leaves PictureIndex alone, so NextSlideIndex is never asked to step with a count of 0.
    if (count == 0)
        return;  // nothing to show while the list is empty
    PictureIndex = NextSlideIndex(PictureIndex, count);
    ShowCurrentPicture(*this);
}

void TfrmMain::SpinEdit1Change()
{
    // The box can be empty while a number is retyped; the timer then keeps its last interval.
    if (SpinEdit1->text().isEmpty())
        return;
    Timer1->SetInterval(SlideDelayMilliseconds(SpinEdit1->Value()));
}
